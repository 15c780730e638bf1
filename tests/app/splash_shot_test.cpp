// The splash as the game draws it: the picture the game wrote with --screenshot (the run of
// tests/support/game_shot_check.cmake), looked at where a player would look. Skipped when no
// picture is named (MC_SPLASH_SHOT).
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "engine/resources/texture.h"
#include "engine/services/files.h"

namespace {

TEST(SplashShot, ThePlindoSplashShowsItsBadgeAndTwoLogosOnALightPage) {
    const char* path = std::getenv("MC_SPLASH_SHOT");
    if (!path || !*path) GTEST_SKIP() << "no picture named (MC_SPLASH_SHOT)";
    auto bytes = engine::Files::ReadAll(path);
    ASSERT_TRUE(bytes) << path;
    auto shot = engine::Texture::Decode(*bytes, path);
    ASSERT_NE(shot, nullptr);
    // At a fraction of the picture, rows from the top.
    auto at = [&](float x, float y) {
        return shot->GetPixel(static_cast<int>(x * float(shot->width())),
                              static_cast<int>(y * float(shot->height())));
    };
    const engine::Color page = at(0.5f, 0.85f);
    EXPECT_GT(page.r, 0.9f);
    EXPECT_GT(page.g, 0.9f);
    EXPECT_GT(page.b, 0.9f);
    // The green age badge in the upper left corner.
    const engine::Color badge = at(0.06f, 0.04f);
    EXPECT_GT(badge.g, badge.r + 0.15f);
    EXPECT_GT(badge.g, badge.b + 0.15f);
    // Two logos side by side across the middle: the red one left, the blue one right.
    const engine::Color left = at(0.3f, 0.47f);
    EXPECT_GT(left.r, left.b + 0.3f);
    const engine::Color right = at(0.605f, 0.43f);
    EXPECT_GT(right.b, right.r + 0.3f);
    // And no wait overlay dimming it.
    const engine::Color corner = at(0.95f, 0.97f);
    EXPECT_GT(corner.r + corner.g + corner.b, 2.7f);
}

}  // namespace
