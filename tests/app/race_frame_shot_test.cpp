// A race frame before the race scene exists: the picture the game wrote from the developer scene
// WorldPreview (the run of tests/support/game_shot_check.cmake, level 1011 on the canyon),
// looked at where a player would look. Skipped when no picture is named (MC_RACE_FRAME_SHOT).
#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/resources/texture.h"
#include "engine/services/files.h"

namespace {

float Brightness(const engine::Color& c) {
    return c.r + c.g + c.b;
}

TEST(RaceFrameShot, TheCanyonRaceShowsSkyRoadRacersFromBehindAndTyreMarks) {
    const char* path = std::getenv("MC_RACE_FRAME_SHOT");
    if (!path || !*path) GTEST_SKIP() << "no picture named (MC_RACE_FRAME_SHOT)";
    auto bytes = engine::Files::ReadAll(path);
    ASSERT_TRUE(bytes) << path;
    auto shot = engine::Texture::Decode(*bytes, path);
    ASSERT_NE(shot, nullptr);
    // At a fraction of the picture, rows from the top.
    auto at = [&](float x, float y) {
        return shot->GetPixel(static_cast<int>(x * float(shot->width())),
                              static_cast<int>(y * float(shot->height())));
    };
    // The canyon's dusk sky above, brighter than the sand of the road below.
    const engine::Color sky = at(0.5f, 0.05f);
    EXPECT_GT(sky.r, sky.b + 0.2f);
    const engine::Color sand = at(0.62f, 0.92f);
    EXPECT_GT(sand.r, sand.b + 0.1f);
    EXPECT_GT(Brightness(sky), Brightness(sand) + 0.3f);
    // The player's racer from behind in the middle of the lower half: a light body over the sand.
    bool racer = false;
    for (float y = 0.5f; y < 0.7f && !racer; y += 0.01f)
        racer = Brightness(at(0.5f, y)) > 2.2f;
    EXPECT_TRUE(racer);
    // Its own tyre mark runs down from its rear wheel: sand darker than the sand beside it.
    bool mark = false;
    for (float y = 0.8f; y < 0.97f && !mark; y += 0.01f)
        for (float x = 0.44f; x < 0.56f && !mark; x += 0.005f) {
            const engine::Color c = at(x, y);
            mark = c.r > c.b && Brightness(c) < 0.95f * Brightness(at(0.62f, y));
        }
    EXPECT_TRUE(mark);
}

}  // namespace
