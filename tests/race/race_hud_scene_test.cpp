// The race scene's own bars on the start-up road: the level bar and the HP bar are built from their
// layouts under the top layer, and the HP bar follows the racer the scene hands it.
#include <gtest/gtest.h>

#include "app/startup_fixture.h"
#include "data/state/game_manager.h"
#include "data/state/theme_manager.h"
#include "data/tables/level_template.h"
#include "engine/ui/text.h"
#include "race/game_scene.h"
#include "race/game_scene_blood_groove.h"
#include "race/game_scene_level_info.h"
#include "world/motorcycle_host.h"

namespace startuptest {
namespace {

class RaceHudSceneTest : public StartupTest {};

TEST_F(RaceHudSceneTest, TheSceneBuildsItsBarsUnderTheTopLayerAndHandsTheHPBarItsRacer) {
    StartGame("plindo", false);
    ASSERT_TRUE(Pump([&] { return InGameScene(); }));
    GameScene* scene = GameScene::instance.get();
    ASSERT_NE(scene, nullptr);
    GameSceneLevelInfo* bar = scene->mLevelInfo;
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->node()->parent(), scene->FindNode("TopLayer"));
    EXPECT_EQ(bar->mLevelType, scene->mCurrentLevel->type);
    ASSERT_TRUE(bar->cclaunchNode.get());
    EXPECT_TRUE(bar->cclaunchNode->activeSelf()) << "the campaign's pre-race view";
    EXPECT_EQ(bar->cclevel_Text->text(),
              GameManager::GetText("@2022", {ThemeManager::Instance()->playTimes + 1}));

    GameSceneBloodGroove* groove = scene->mBloodGroove;
    ASSERT_NE(groove, nullptr) << "the first campaign level is not a bonus level";
    ASSERT_NE(scene->mHost, nullptr);
    EXPECT_EQ(groove->player.get(), scene->mHost);
    ASSERT_TRUE(Seconds(0.1));
    EXPECT_EQ(groove->ccHP_Text->text(), std::to_string(scene->mHost->HP));
    EXPECT_EQ(LogCount("GameSceneLevelInfo:"), 0u);
    EXPECT_EQ(LogCount("GameSceneBloodGroove:"), 0u);
}

}  // namespace
}  // namespace startuptest
