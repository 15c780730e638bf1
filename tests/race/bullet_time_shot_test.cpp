// Bullet time and a boss rocket as a player sees them, drawn by OpenGL and read back: the tilted camera
// with the vignette and the aim marker on the treasure over the first rocket ramp of a harbor level, and
// a rocket on its way to the boss. The pictures go to $MC_SCREENSHOT_BULLET_TIME_OUT and
// $MC_SCREENSHOT_BOSS_ROCKET_OUT (default bullet_time.png and boss_rocket.png in the working folder). On
// the display when there is one (ctest runs it under Xvfb), else SDL's offscreen driver.
#include <gtest/gtest.h>

#include <string>

#include "data/state/theme_manager.h"
#include "data/tables/level_template.h"
#include "engine/core/node.h"
#include "engine/physics/collider.h"
#include "engine/render/vignette.h"
#include "race/game_scene.h"
#include "race/game_scene_gunsight.h"
#include "support/race_scene_fixture.h"
#include "ui/zp_utils.h"
#include "world/boss.h"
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
    for (int i = 0; i < 1800 && !scene->hangTimeTouchRegistered(); ++i)
        Frames(1);
    ASSERT_TRUE(scene->hangTimeTouchRegistered()) << "never in bullet time";
    Frames(40);  // the camera tilted, the vignette and the marker faded in
    auto shot = Shoot("MC_SCREENSHOT_BULLET_TIME_OUT", "bullet_time.png");
    ASSERT_TRUE(shot) << backendError;
    auto* vignette = scene->FindNode("MainCamera")->GetComponent<engine::Vignette>();
    EXPECT_TRUE(vignette && vignette->isVisible());
    ASSERT_NE(scene->mGunsight, nullptr);
    EXPECT_EQ(scene->mGunsight->target.get(), scene->mLastTreasure.get());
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
}

}  // namespace
}  // namespace racetest
