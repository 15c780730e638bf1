// The race scene on the start-up road: the game started as main starts it, headless on the stepped
// clock, until "GameScene" is up; then the scene is checked and driven.
#include <gtest/gtest.h>

#include "data/state/game_manager.h"
#include "data/tables/level_template.h"
#include "engine/input/input.h"
#include "race/game_scene.h"
#include "race/game_scene_blood_groove.h"
#include "support/race_scene_fixture.h"
#include "ui/widget_event.h"
#include "world/game_world_map.h"
#include "world/map_element_gem.h"
#include "world/map_element_vehicle.h"
#include "world/map_element_walker.h"
#include "world/motorcycle_host.h"

namespace startuptest {
namespace {

using GameSceneTest = racetest::RaceSceneTest;

// The expected counts come from the level the scene picked, not from fixed numbers, so the test
// holds whichever level the start-up road lands on. With three entries in aiList, for example, the
// map must hold four players.
TEST_F(GameSceneTest, TheStartUpRoadBuildsTheCampaignLevelWithItsRivalsAndTheRacer) {
    GameScene* scene = Reach();
    // The ASSERT checks end the test on null because the lines below dereference these pointers;
    // the EXPECT checks let the rest run on.
    ASSERT_NE(scene, nullptr);
    ASSERT_NE(scene->mCurrentLevel, nullptr);
    EXPECT_EQ(GameScene::sceneMode, GameScene::SceneMode::normal);
    ASSERT_NE(scene->mHost, nullptr);
    ASSERT_NE(scene->map(), nullptr);
    // The rivals of the level and the player's racer.
    EXPECT_EQ(scene->map()->players().size(), scene->mCurrentLevel->aiList.size() + 1);
    EXPECT_EQ(scene->record().mGemRewardCount, scene->mCurrentLevel->gemReward);
    // Both sides are booleans: the blood groove must exist on every level type but bonus, and must
    // be null on a bonus level, which is why the next check is guarded.
    EXPECT_EQ(scene->mBloodGroove != nullptr, scene->mCurrentLevel->type != LevelType::bonus);
    if (scene->mBloodGroove) {
        EXPECT_EQ(scene->mBloodGroove->player, scene->mHost);
    }
    engine::Node* hint = scene->FindNode("drag2Play");
    ASSERT_NE(hint, nullptr);
    EXPECT_TRUE(hint->activeSelf());
    EXPECT_EQ(LogCount("GameScene:"), 0u) << "no broken content on the way";
}

// The layout's nodes without logic are there too, for the layouts and animations that name them.
TEST_F(GameSceneTest, TheSceneCarriesItsDecorationNodes) {
    GameScene* scene = Reach();
    ASSERT_NE(scene, nullptr);
    // EXPECT rather than ASSERT inside the loop, so one run reports each missing node by name.
    for (const char* name : {"rightSide", "leftSide", "Art3D", "BreathCamera", "CommonCollider", "road",
                             "lboundary", "rboundary", "EventSystem", "RawImage", "Image", "txt"})
        EXPECT_NE(scene->FindNode(name), nullptr) << name;
}

TEST_F(GameSceneTest, RebuildingTheRacerKeepsTheCameraAtItsStoredPose) {
    GameScene* scene = Reach();
    ASSERT_NE(scene, nullptr);
    engine::Node* camera = scene->FindNode("MainCamera");
    ASSERT_NE(camera, nullptr);
    // Three rebuilds in a row, so that an offset added to the camera by each one would add up and
    // show. The new racer is stored in mHost, through which the checks below read it.
    for (int i = 0; i < 3; ++i)
        scene->mHost = scene->CreateHost(0.f, 5.f, 12.f);
    ASSERT_NE(scene->mHost, nullptr);
    EXPECT_FLOAT_EQ(scene->mHost->transform().position().y, 0.f) << "the y argument is not used";
    EXPECT_FLOAT_EQ(scene->record().mHostStartPosZ, 12.f);
    // The pose is compared in local space, so the start at z 12 does not enter into it.
    const engine::Vec3 p = camera->transform().localPosition();
    EXPECT_NEAR(p.x, scene->mInitCameraLocalPosition.x, 1e-5f);
    EXPECT_NEAR(p.y, scene->mInitCameraLocalPosition.y, 1e-5f);
    EXPECT_NEAR(p.z, scene->mInitCameraLocalPosition.z, 1e-5f);
}

TEST_F(GameSceneTest, EscapeQuitsOnlyWhileNoSceneSwitchRuns) {
    GameScene* scene = Reach();
    ASSERT_NE(scene, nullptr);
    // The flag is static and is set by hand to stand for a running switch. It has to be cleared
    // again before the second press, which is expected to quit.
    LoadingScene::Loading = true;
    PressAndRelease(engine::Key::Escape);
    EXPECT_EQ(LogCount("QuitApp"), 0u) << "during a switch";
    LoadingScene::Loading = false;
    PressAndRelease(engine::Key::Escape);
    // The log count runs over the whole test: 0 after the first press and 1 here means that only
    // the second press quit.
    EXPECT_EQ(LogCount("QuitApp"), 1u);
}

TEST_F(GameSceneTest, EnterDuringASwitchKeepsTheModeAndAReloadLeavesNoHandlerBehind) {
    GameScene* scene = Reach();
    ASSERT_NE(scene, nullptr);
    // These events are static and outlive a scene, so their sizes with one scene up are the
    // baseline. A scene that left its handler behind would make a size of 1 grow to 2 after the
    // reload.
    const size_t sensitivity = GameManager::onSensitivityChanged.size();
    const size_t realName = GameManager::onRealNameVerifiedStateChanged.size();
    const size_t vehicles = MapElementVehicle::onBeStriked.size();
    const size_t walkers = MapElementWalker::onBeStriked.size();
    const size_t gems = MapElementGem::onHostGetted.size();

    LoadingScene::Loading = true;
    GameScene::Enter(GameScene::SceneMode::challenge);
    EXPECT_EQ(GameScene::sceneMode, GameScene::SceneMode::normal) << "a dropped switch changes nothing";
    // Cleared before EnterMode, since a switch asked for while the flag is set is dropped.
    LoadingScene::Loading = false;

    // The same mode as before, so the new scene should subscribe just as often as the old one and
    // the sizes can be compared for equality.
    GameScene* again = EnterMode(GameScene::SceneMode::normal);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(GameManager::onSensitivityChanged.size(), sensitivity) << "the old scene unsubscribed";
    EXPECT_EQ(GameManager::onRealNameVerifiedStateChanged.size(), realName);
    EXPECT_EQ(MapElementVehicle::onBeStriked.size(), vehicles);
    EXPECT_EQ(MapElementWalker::onBeStriked.size(), walkers);
    EXPECT_EQ(MapElementGem::onHostGetted.size(), gems);
    // Raised with the old scene gone: a handler still bound to it would run here.
    GameManager::onSensitivityChanged.Raise();
    // Called twice on purpose: registering has to replace the earlier handler, so the count below
    // stays 1 however often it runs.
    again->RegistScreenEvent();
    again->RegistScreenEvent();
    engine::Node* full = again->FindNode("FullScreenEvent");
    ASSERT_NE(full, nullptr);
    EXPECT_EQ(full->GetComponent<WidgetEvent>()->onPointerDown.size(), 1u) << "remove, then add";
}

}  // namespace
}  // namespace startuptest
