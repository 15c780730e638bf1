// The popups that open together with the home page, as a player meets them: the task list the first
// home page of a process opens from level 2 on (and again with all three tasks collected, offering the
// refresh), and the trial offer a later level's page opens, drawn by OpenGL and read back in each
// language. A few pixels are checked; the pictures go to $MC_SCREENSHOT_HOME_START_DIR (default the
// working folder) as start_<popup>_<language>.png to be looked at. On the display when there is one
// (ctest runs it once more under Xvfb), else SDL's offscreen driver.
#include <gtest/gtest.h>

#include <string>

#include "data/state/game_manager.h"
#include "data/state/task_manager.h"
#include "data/state/task_node.h"
#include "data/state/theme_manager.h"
#include "data/tables/level_template.h"
#include "engine/core/node.h"
#include "engine/resources/texture.h"
#include "engine/ui/text.h"
#include "features/task_panel.h"
#include "garage/trial_panel.h"
#include "race/game_scene.h"
#include "race/race_languages.h"
#include "support/race_scene_fixture.h"
#include "ui/zp_utils.h"

using namespace engine;

namespace racetest {
namespace {

using testsupport::Count;
using testsupport::ScreenRect;

class HomeStartPopupShot : public RaceSceneShotOf<PanelSceneTest>,
                           public ::testing::WithParamInterface<Language> {
protected:
    // The page after p levels, the process's first or a later one, the level recommending that kind.
    GameScene* Home(int p, bool firstVisit, RecommendType recommend) {
        ThemeManager* themes = ThemeManager::Instance();
        themes->playTimes = p;
        themes->RefreshData();
        LevelTemplate* row = themes->currentLevel;
        const RecommendType was = row->recommend;
        row->recommend = recommend;
        GameScene::sHasDisplayTaskPanel = !firstVisit;
        GameScene* scene = EnterMode(GameScene::SceneMode::normal);
        row->recommend = was;
        return scene;
    }
    std::shared_ptr<Texture> Shot(const std::string& what) {
        return Shoot(nullptr, testsupport::ShotIn("MC_SCREENSHOT_HOME_START_DIR",
                                                  "start_" + what + "_" + GetParam().name + ".png"));
    }
    // Light letters over a label's box: the button is labelled.
    static int Light(const std::shared_ptr<Texture>& shot, Node* label) {
        return Count(shot, ScreenRect(label),
                     [](Color c) { return c.r > 0.85f && c.g > 0.85f && c.b > 0.85f; });
    }
    static Node* LabelOf(Node* button) {
        std::vector<engine::Text*> texts;
        button->GetComponentsInChildren<engine::Text>(texts, false);
        return texts.empty() ? nullptr : texts.front()->node();
    }
};

TEST_P(HomeStartPopupShot, TheTaskListAndTheTrialOfferAsTheHomePageOpensThem) {
    noTrials.reset();
    ASSERT_NE(Reach(GetParam().appTag), nullptr) << backendError;
    GameManager::SetGuideFirstUpgrade(false);

    ASSERT_NE(Home(2, true, RecommendType::empty), nullptr);
    Unscaled(1.5);
    TaskPanel* tasks = Opened<TaskPanel>();
    ASSERT_NE(tasks, nullptr);
    auto list = Shot("tasks");
    ASSERT_TRUE(list);
    engine::Node* title = ZPUtils::FindSceneNodeByNameInAllChildren(tasks->node(), "@50005");
    ASSERT_NE(title, nullptr);
    EXPECT_GT(Light(list, title), 30) << "the list's title";
    tasks->Close();
    Unscaled(1.);

    // A later process's first page with all three collected: the refresh offer and its countdown.
    TaskManager* manager = TaskManager::Instance();
    ASSERT_NE(manager, nullptr);
    for (TaskNode& task : manager->taskNodes) {
        task.CompleteImmediate();
        task.Get();
    }
    manager->ResetRefreshTime();
    manager->Save();
    ASSERT_NE(Home(2, true, RecommendType::empty), nullptr);
    Unscaled(1.5);
    tasks = Opened<TaskPanel>();
    ASSERT_NE(tasks, nullptr);
    auto collected = Shot("tasks_collected");
    ASSERT_TRUE(collected);
    engine::Node* refresh = ZPUtils::FindSceneNodeByNameInAllChildren(tasks->node(), "@50049");
    ASSERT_NE(refresh, nullptr);
    ASSERT_TRUE(refresh->activeInHierarchy());
    EXPECT_GT(Light(collected, refresh), 30) << "the refresh button is labelled";
    tasks->Close();
    Unscaled(1.);

    ASSERT_NE(Home(4, false, RecommendType::weapon), nullptr);
    Unscaled(1.5);
    TrialPanel* offer = Opened<TrialPanel>();
    ASSERT_NE(offer, nullptr);
    auto trial = Shot("trial");
    ASSERT_TRUE(trial);
    Node* button = offer->cctrial_CustomButton.node();
    ASSERT_NE(button, nullptr);
    ASSERT_TRUE(button->activeInHierarchy());
    Node* label = LabelOf(button);
    ASSERT_NE(label, nullptr);
    EXPECT_GT(Light(trial, label), 30) << "the free trial's button is labelled";
}

INSTANTIATE_TEST_SUITE_P(Languages, HomeStartPopupShot, ::testing::ValuesIn(kLanguages), LanguageName);

}  // namespace
}  // namespace racetest
