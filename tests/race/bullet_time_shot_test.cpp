// Bullet time and a boss rocket as a player sees them, drawn by OpenGL and read back: the tilted camera
// with the vignette and the aim marker on the treasure over the first rocket ramp of a harbor level, and
// a rocket on its way to the boss. The pictures go to $MC_SCREENSHOT_BULLET_TIME_OUT and
// $MC_SCREENSHOT_BOSS_ROCKET_OUT (default bullet_time.png and boss_rocket.png in the working folder). On
// the display when there is one (ctest runs it under Xvfb), else SDL's offscreen driver.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "data/state/theme_manager.h"
#include "data/tables/level_template.h"
#include "engine/core/node.h"
#include "engine/physics/collider.h"
#include "engine/render/render_system.h"
#include "engine/render/renderer.h"
#include "engine/render/shader_globals.h"
#include "engine/render/vignette.h"
#include "engine/tween/tweens.h"
#include "engine/ui/canvas_group.h"
#include "race/game_scene.h"
#include "race/game_scene_gunsight.h"
#include "support/gl_window.h"
#include "support/race_scene_fixture.h"
#include "ui/zp_utils.h"
#include "world/boss.h"
#include "world/curved_map_controller.h"
#include "world/motorcycle_host.h"
#include "world/treasure.h"

namespace racetest {
namespace {

class BulletTimeShot : public RaceSceneShot {
protected:
    GameScene* Race(const char* level) {
        if (!Reach()) return nullptr;
        LevelTemplate* row = LevelTemplate::Tem(std::string(level));
        if (!row) return nullptr;
        ThemeManager::Instance()->currentLevel = row;
        GameScene* scene = EnterMode(GameScene::SceneMode::normal);
        if (scene) Tap(engine::Vec2(kW * 0.5f, kH * 0.55f));
        return scene;
    }
};

TEST_F(BulletTimeShot, TheTreasureUnderTheAimMarkerThroughTheTiltedVignettedCamera) {
    GameScene* scene = Race("1005");
    ASSERT_NE(scene, nullptr);
    for (int i = 0; i < 1800 && !scene->bulletTime()->hangTimeTouchRegistered(); ++i)
        Frames(1);
    ASSERT_TRUE(scene->bulletTime()->hangTimeTouchRegistered()) << "never in bullet time";
    Frames(40);  // the camera tilted, the vignette and the marker faded in
    auto shot = Shoot("MC_SCREENSHOT_BULLET_TIME_OUT", "bullet_time.png");
    ASSERT_TRUE(shot) << backendError;
    auto* vignette = scene->FindNode("MainCamera")->GetComponent<engine::Vignette>();
    EXPECT_TRUE(vignette && vignette->isVisible());
    ASSERT_NE(scene->bulletTime()->gunsight(), nullptr);
    EXPECT_EQ(scene->bulletTime()->gunsight()->target.get(), scene->bulletTime()->lastTreasure());
    // The marker's red ring drawn where the marker is, and the vignette's dark edges: the bottom corners
    // darker than the road between them.
    engine::Node* marker = scene->bulletTime()->gunsight()->ccgunsight.get();
    ASSERT_NE(marker, nullptr);
    const auto red = [](engine::Color p) { return p.r > 0.75f && p.g < 0.3f && p.b < 0.3f; };
    EXPECT_GT(testsupport::Count(shot, testsupport::ScreenRect(marker), red), 150);
    const auto light = [&](float x, float y) {
        float sum = 0.f;
        for (int dy = 0; dy < 40; ++dy)
            for (int dx = 0; dx < 40; ++dx) {
                const engine::Color p = testsupport::At(shot, int(x) + dx, int(y) + dy);
                sum += p.r + p.g + p.b;
            }
        return sum / (40.f * 40.f * 3.f);
    };
    const float road = light(kW * 0.5f + 60.f, 120.f);
    EXPECT_LT(light(0.f, 0.f), road * 0.7f) << "no vignette in the lower left";
    EXPECT_LT(light(kW - 40.f, 0.f), road * 0.7f) << "no vignette in the lower right";
}

// Where the chest is drawn, marker left out: the box of what changes when only the chest is left out of
// the frame too. Empty when the chest is not in the frame.
engine::Rect DrawnChest(engine::Engine& engine, GameSceneGunsight& sight, Treasure& treasure) {
    auto* group = sight.ccGameSceneGunsight_CanvasGroup.get();
    const float alpha = group ? group->alpha() : 0.f;
    if (group) group->SetAlpha(0.f);
    auto with = testsupport::DrawAndRead(engine);
    std::vector<engine::Renderer*> renderers;
    treasure.box->GetComponentsInChildren<engine::Renderer>(renderers, false);
    for (engine::Renderer* r : renderers)
        r->SetEnabled(false);
    auto without = testsupport::DrawAndRead(engine);
    for (engine::Renderer* r : renderers)
        r->SetEnabled(true);
    if (group) group->SetAlpha(alpha);
    if (!with || !without) return {};
    engine::Vec2 lo(1e9f), hi(-1e9f);
    int changed = 0;
    for (int y = 0; y < with->height(); ++y)
        for (int x = 0; x < with->width(); ++x) {
            const engine::Color a = testsupport::At(with, x, y), b = testsupport::At(without, x, y);
            if (std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b) < 0.1f) continue;
            ++changed;
            lo = glm::min(lo, engine::Vec2(float(x), float(y)));
            hi = glm::max(hi, engine::Vec2(float(x), float(y)));
        }
    return changed > 50 ? engine::Rect::MinMax(lo, hi) : engine::Rect();
}

// On a bent road the chest is drawn where the world shader bends it, well away from its place on a
// straight road; the marker follows it there. With the sweeping sight held at its middle, where a throw
// hits, the marker sits on the drawn chest just as it does once the road is made straight. The bent
// picture, marker and all, goes to $MC_SCREENSHOT_BULLET_TIME_BENT_OUT (default bullet_time_bent.png).
TEST_F(BulletTimeShot, TheAimMarkerSitsOnTheTreasureAsTheBentRoadDrawsIt) {
    GameScene* scene = Race("1005");
    ASSERT_NE(scene, nullptr);
    for (int i = 0; i < 3600 && !scene->bulletTime()->hangTimeTouchRegistered(); ++i)
        Frames(1);
    ASSERT_TRUE(scene->bulletTime()->hangTimeTouchRegistered()) << "never in bullet time";
    Frames(40);
    ASSERT_NE(scene->bulletTime()->gunsight(), nullptr);
    Treasure* treasure = scene->bulletTime()->gunsight()->target.get();
    ASSERT_NE(treasure, nullptr);
    ASSERT_TRUE(treasure->gunSight && treasure->box);
    engine::Tweens::Of(*engine).Kill(treasure->gunSight);
    treasure->gunSight->transform().SetLocalPosition(engine::Vec3(0.f));
    ASSERT_TRUE(treasure->hasHitTheTarget());
    Frames(1);
    ASSERT_TRUE(Shoot("MC_SCREENSHOT_BULLET_TIME_BENT_OUT", "bullet_time_bent.png")) << backendError;
    engine::Node* marker = scene->bulletTime()->gunsight()->ccgunsight.get();
    const engine::Vec2 bentMarker = testsupport::ScreenRect(marker).center();
    const engine::Rect bentChest = DrawnChest(*engine, *scene->bulletTime()->gunsight(), *treasure);
    ASSERT_GT(bentChest.width, 0.f) << "the chest is not in the frame";

    // The same moment on a straight road.
    engine::Node* camera = scene->FindNode("MainCamera");
    ASSERT_NE(camera, nullptr);
    if (auto* curve = camera->GetComponent<CurvedMapController>()) curve->SetEnabled(false);
    engine::ShaderGlobals& globals = engine::RenderSystem::Of(*engine)->globals();
    for (const char* bend : {"_Global_WorldCurved_X", "_Global_WorldCurved_Y", "_Global_WorldCurved_Z"})
        globals.SetFloat(bend, 0.f);
    Frames(1);
    const engine::Vec2 straightMarker = testsupport::ScreenRect(marker).center();
    const engine::Rect straightChest = DrawnChest(*engine, *scene->bulletTime()->gunsight(), *treasure);
    ASSERT_GT(straightChest.width, 0.f) << "the chest is not in the frame";

    EXPECT_GT(glm::length(bentChest.center() - straightChest.center()), 15.f) << "the road is straight here";
    const engine::Vec2 onBent = bentMarker - bentChest.center(),
                       onStraight = straightMarker - straightChest.center();
    EXPECT_LT(glm::length(onBent - onStraight), 5.f)
        << "the marker is at (" << onBent.x << ", " << onBent.y
        << ") from the chest drawn on the bent road, at (" << onStraight.x << ", " << onStraight.y
        << ") on a straight one";
}

TEST_F(BulletTimeShot, ARocketFliesAtTheBoss) {
    GameScene* scene = Race("1010");
    ASSERT_NE(scene, nullptr);
    ASSERT_NE(scene->mBoss, nullptr);
    Frames(60);
    engine::Node* pickup = ZPUtils::Instantiate(Boss::kRocketPath);
    ASSERT_NE(pickup, nullptr);
    scene->mHost->onGetRocket.Raise(pickup->GetComponent<engine::Collider>());
    for (int i = 0; i < 300 && !scene->mBoss->warhead(); ++i)
        Frames(1);
    ASSERT_NE(scene->mBoss->warhead(), nullptr) << "never thrown";
    Frames(12);
    auto shot = Shoot("MC_SCREENSHOT_BOSS_ROCKET_OUT", "boss_rocket.png");
    ASSERT_TRUE(shot) << backendError;
    // The red warhead on its way, between the rider's shoulders and the boss (the red of the HUD is
    // above this band, the vehicle's below it).
    const auto red = [](engine::Color p) { return p.r > 0.7f && p.g < 0.3f && p.b < 0.3f; };
    EXPECT_GT(testsupport::Count(shot, engine::Rect(0.f, kH * 0.27f, float(kW), kH * 0.26f), red), 200);
}

}  // namespace
}  // namespace racetest
