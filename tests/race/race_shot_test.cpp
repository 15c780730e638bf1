// A race as a player sees it a moment after the first kill, drawn by OpenGL and read back: the kill
// banner stamped in over the road. A few pixels are checked; the picture goes to
// $MC_SCREENSHOT_KILL_OUT (default race_kill_banner.png in the working folder) to be looked at, and the
// race before it, with the first level's tip, to $MC_SCREENSHOT_TIPS_OUT (race_tips.png). On the
// display when there is one (ctest runs it under Xvfb), else SDL's offscreen driver.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "engine/platform/screenshot.h"
#include "engine/platform/window.h"
#include "engine/render/gl/gl_backend.h"
#include "engine/render/render_system.h"
#include "engine/resources/texture.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_system.h"
#include "race/game_scene.h"
#include "support/gl_window.h"
#include "support/race_scene_fixture.h"
#include "world/game_world_map.h"
#include "world/motorcycle.h"
#include "world/motorcycle_host.h"

namespace racetest {
namespace {

using RaceShot = RaceSceneShot;

TEST_F(RaceShot, TheKillBannerStampsInOverTheRace) {
    GameScene* scene = Reach();
    ASSERT_NE(scene, nullptr);
    Tap(engine::Vec2(kW * 0.5f, kH * 0.55f));
    Frames(150);  // the race is under way, the level's tip shown
    auto tips = Shoot("MC_SCREENSHOT_TIPS_OUT", "race_tips.png");
    ASSERT_TRUE(tips) << backendError;
    // The tip's blue box over the road, the level's words white in it.
    engine::Node* tipBox = scene->FindNode("gameTipsNode");
    ASSERT_TRUE(tipBox && tipBox->activeInHierarchy());
    const engine::Rect box = testsupport::ScreenRect(tipBox);
    const auto blue = [](engine::Color p) { return p.b > 0.8f && p.r < 0.4f && p.g < 0.6f; };
    const auto white = [](engine::Color p) { return p.r > 0.9f && p.g > 0.9f && p.b > 0.9f; };
    EXPECT_GT(testsupport::Count(tips, box, blue), int(box.width * box.height * 0.4f));
    EXPECT_GT(testsupport::Count(tips, box, white), 300);

    Motorcycle* victim = nullptr;
    for (Motorcycle* m : scene->map()->players())
        if (m != scene->mHost) victim = m;
    ASSERT_NE(victim, nullptr);
    // As a race goes: the first attack takes the level's tip away, the stroke wrecks the rival.
    scene->mHost->onTriggerAttack.Raise();
    Frames(30);
    victim->HP = 0;
    scene->map()->onAIBeAttacked.Raise(victim, scene->mHost, 0);
    victim->Death(2.f);
    Frames(45);  // the banner has landed; the world still in slow motion

    auto shot = Shoot("MC_SCREENSHOT_KILL_OUT", "race_kill_banner.png");
    ASSERT_TRUE(shot) << backendError;
    EXPECT_LT(engine->time().timeScale(), 1.f) << "still in slow motion";

    // The banner's middle is drawn bright over the darker road.
    const engine::Vec2 c = Center(scene->FindNode("combKill"));
    int bright = 0;
    for (int dy = -20; dy <= 20; dy += 4)
        for (int dx = -60; dx <= 60; dx += 6) {
            const int x = int(c.x) + dx, y = int(c.y) + dy;
            if (x < 0 || y < 0 || x >= shot->width() || y >= shot->height()) continue;
            const engine::Color p = shot->GetPixel(x, shot->height() - 1 - y);
            bright += (p.r + p.g + p.b) > 1.8f;
        }
    EXPECT_GT(bright, 10) << "no banner where \"combKill\" is";
}

}  // namespace
}  // namespace racetest
