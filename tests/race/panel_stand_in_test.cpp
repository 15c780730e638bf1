// The stand-ins of the panels that end a race leave it the way that pays nothing, on the start-up road:
// the challenge revive offer gives up and the result panels of the other modes move on, each into the
// mode the real panel would enter; a trial offer answers "closed". (The normal and New-Year revive offers
// are built: tests/race/revive_offer_test.cpp; so are the level results: tests/race/result_flow_test.cpp.)
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "data/state/challenge_manager.h"
#include "data/state/game_manager.h"
#include "data/state/task_manager.h"
#include "features/task_panel.h"
#include "garage/trial_panel.h"
#include "results/game_scene_challenge_continue_panel.h"
#include "results/game_scene_challenge_result_panel.h"
#include "results/game_scene_lottery_result_panel.h"
#include "support/race_scene_fixture.h"

namespace racetest {
namespace {

using Mode = GameScene::SceneMode;
using PanelStandIns = RaceSceneTest;

TEST_F(PanelStandIns, TheEndOfRacePanelsGiveUpIntoTheModeTheRealPanelEnters) {
    ASSERT_NE(Reach(), nullptr);
    ChallengeManager* challenge = ChallengeManager::instance();
    ASSERT_NE(challenge, nullptr);
    struct Case {
        const char* panel;
        Mode from, to;
        std::function<void(engine::Node* parent, std::vector<std::string>& track)> open;
    };
    const Case cases[] = {
        {"GameSceneChallengeContinuePanel", Mode::challenge, Mode::normal,
         [&](engine::Node* p, auto& track) {
             GameSceneChallengeContinuePanel::Create(
                 p, [] { FAIL() << "no revive"; }, [&](const std::string& b) { track.push_back(b); });
         }},
        {"GameSceneLotteryResultPanel", Mode::newyear, Mode::normal,
         [](engine::Node* p, auto&) { GameSceneLotteryResultPanel::Create(p); }},
        {"GameSceneChallengeResultPanel", Mode::challenge, Mode::challenge,
         [](engine::Node* p, auto&) { GameSceneChallengeResultPanel::Create(p); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.panel);
        challenge->Start();
        GameScene* scene = EnterMode(c.from);
        ASSERT_NE(scene, nullptr);
        ASSERT_EQ(GameScene::sceneMode, c.from);
        const int coins = GameManager::coin(), gems = GameManager::gem();
        std::vector<std::string> track;
        scene = AwaitReload([&] { c.open(scene->FindNode("PopupLayer"), track); });
        ASSERT_NE(scene, nullptr);
        EXPECT_EQ(GameScene::sceneMode, c.to);
        EXPECT_EQ(GameManager::coin(), coins);
        EXPECT_EQ(GameManager::gem(), gems);
        if (std::string(c.panel).find("Continue") != std::string::npos) {
            EXPECT_EQ(track, std::vector<std::string>{"nothanks"});
        }
        EXPECT_TRUE(LogCount(std::string(c.panel) + ": not built yet") >= 1);
    }
    // Giving up a challenge revive ends the run.
    challenge->Start();
    ASSERT_NE(EnterMode(Mode::challenge), nullptr);
    ASSERT_NE(AwaitReload([&] { GameSceneChallengeContinuePanel::Create(nullptr, {}, {}); }), nullptr);
    EXPECT_FALSE(challenge->isChallenging());
    EXPECT_EQ(ErrorCount(), 0u) << Errors();
}

TEST_F(PanelStandIns, ATrialOfferAnswersClosedOnceSetUpWithNothingLent) {
    GameScene* scene = Reach();
    ASSERT_NE(scene, nullptr);
    engine::Node* popups = scene->FindNode("PopupLayer");

    // A trial offer answers "closed" once its owner has set it up, and is gone: nothing lent.
    for (auto create : {&MotorTrialPanel::Create, &WeaponTrialPanel::Create}) {
        TrialPanel* trial = create(popups);
        ASSERT_NE(trial, nullptr);
        engine::Weak<TrialPanel> alive(trial);
        std::vector<bool> answers;
        trial->state = TrialPanel::State::trialAds;
        trial->onCallback = [&](bool isClose) { answers.push_back(isClose); };
        Frames(3);
        EXPECT_EQ(answers, std::vector<bool>{true});
        EXPECT_EQ(alive.get(), nullptr);
    }
    EXPECT_EQ(ErrorCount(), 0u) << Errors();
}

// After a race the task panel opens only for a completed task waiting for its reward, through its
// factory; the race's progress is saved either way, so a panel that is never finished loses nothing.
TEST_F(PanelStandIns, TheTaskPanelOpensOnlyForACompletedTaskAndTheTasksAreSavedEitherWay) {
    ASSERT_NE(Reach(), nullptr);
    TaskManager* tasks = TaskManager::Instance();
    ASSERT_NE(tasks, nullptr);
    ASSERT_FALSE(tasks->taskNodes.empty());
    for (bool completed : {false, true}) {
        SCOPED_TRACE(completed ? "a task completed" : "none completed");
        TaskNode& task = tasks->taskNodes.front();
        task.state = completed ? TaskNode::State::completed : TaskNode::State::processing;
        task.instanceValue += 7;
        const std::string before = GameManager::store().GetString(TaskManager::task_archives_key);
        int opened = 0, closed = 0;
        auto fake = TaskPanel::factory.Scoped([&](engine::Node*, TaskPanel::Callback close) {
            ++opened;
            close();
            return nullptr;
        });
        TaskPanel::CreateWhenHasCompletedTask(nullptr, [&] { ++closed; });
        EXPECT_EQ(opened, completed ? 1 : 0);
        EXPECT_EQ(closed, 1);
        const std::string after = GameManager::store().GetString(TaskManager::task_archives_key);
        EXPECT_NE(after, before) << "the race's progress was not saved";
        EXPECT_NE(after.find("\"instanceValue\":" + std::to_string(task.instanceValue)), std::string::npos)
            << after;
    }
}

}  // namespace
}  // namespace racetest
