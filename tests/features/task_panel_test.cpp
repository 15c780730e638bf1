// The task list and its rows in the race scene: opened as the home page and the end of a race open it,
// on a local clock the test sets, rows and buttons tapped through the UI input, adverts answered as the
// test scripts them, and the store read back after the run.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "data/state/game_manager.h"
#include "data/state/task_manager.h"
#include "data/state/task_node.h"
#include "data/state/time_base.h"
#include "data/tables/task_template.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/node.h"
#include "engine/services/key_value_store.h"
#include "features/task_fixture.h"
#include "features/task_panel.h"
#include "features/task_panel_item.h"
#include "results/game_scene_continue_panel.h"

using testsupport::AdAnswer;
using State = TaskNode::State;

namespace tasktest {
namespace {

// The stored state of each task, in order: "0 2 1".
std::string StoredStates(engine::KeyValueStore& store) {
    const auto list = nlohmann::json::parse(store.GetString(TaskManager::task_archives_key), nullptr, false);
    std::string out;
    if (!list.is_array()) return "(unreadable)";
    for (const auto& t : list)
        out += (out.empty() ? "" : " ") + std::to_string(t.value("state", -1));
    return out;
}

TEST_F(TaskPanelTest, WithNothingCompletedAfterARaceNoPopupOpensTheTasksAreSavedAndTheRaceGoesOn) {
    ASSERT_NE(Reach("en_gp"), nullptr);
    Put(0, State::processing, 1);
    Put(2, State::getted);
    EXPECT_EQ(OpenAfterRace(), nullptr);
    EXPECT_EQ(closed, 1);
    Frames(3);
    EXPECT_EQ(closed, 1);
    auto store = ReopenStore();
    EXPECT_EQ(StoredStates(*store), "0 0 2");
    EXPECT_NE(store->GetString(TaskManager::task_archives_key).find("\"instanceValue\":1"),
              std::string::npos);
}

TEST(TaskPanelNowhere, WithNowhereToOpenItClosesAtOnceAndSaysSo) {
    engine::LogCapture log;
    int closed = 0;
    EXPECT_EQ(TaskPanel::Create(nullptr, [&] { ++closed; }), nullptr);
    EXPECT_EQ(closed, 1);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "TaskPanel: no parent to open under"));
}

// A meters task saved at 400 of 1000 and completed in the race: the bar runs from where the player last
// saw it, "close" takes no tap until the row has paid, and the gems come once.
TEST_F(TaskPanelTest, ACompletedTaskFillsFromItsLastSavedCountPaysOnceAndHoldsCloseUntilThen) {
    ASSERT_NE(Reach("en_gp"), nullptr);
    TaskTemplate* meters = TaskTemplate::Tem("1006");
    ASSERT_NE(meters, nullptr);
    const int target = meters->value;
    meters->value = 1000;
    Task(0) = TaskNode(meters);
    Task(0).instanceValue = 400;
    Tasks()->Save();
    Tasks()->DriveMeters(600);
    ASSERT_EQ(Task(0).state, State::completed);
    const int gems = GameManager::gem();
    clock.Set(15, 30, 0);

    TaskPanel* panel = OpenAfterRace();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(closed, 0);
    EXPECT_FLOAT_EQ(Fill(panel, 0), 0.4f);
    EXPECT_EQ(Progress(panel, 0), "400/1000");
    EXPECT_FALSE(CloseWorks(panel));
    Unscaled(0.3);
    const float halfway = Fill(panel, 0);
    EXPECT_GT(halfway, 0.4f);
    EXPECT_LT(halfway, 1.f);
    // Drawn again mid-way, the row goes on with the one collection it has.
    panel->mItems[0]->SetTaskNode(&Task(0));
    panel->mItems[0]->ResetState();
    EXPECT_GE(Fill(panel, 0), halfway);
    TapPanel("close");
    EXPECT_EQ(Opened<TaskPanel>(), panel) << "close took a tap while the row collects";
    Unscaled(0.4);
    EXPECT_EQ(Progress(panel, 0), "1000/1000");
    EXPECT_EQ(GameManager::gem(), gems + meters->gemRewardCount);
    EXPECT_EQ(TaskPayments(), 1u);
    EXPECT_EQ(Task(0).state, State::getted);
    const auto activity = bridge->Events("gt_activity");
    ASSERT_EQ(activity.size(), 1u);
    EXPECT_EQ(activity[0]->Param("activity_id"), "2");
    EXPECT_EQ(activity[0]->Param("reward_name"), "diamond");
    EXPECT_EQ(activity[0]->Param("reward_num"), std::to_string(meters->gemRewardCount));
    EXPECT_EQ(activity[0]->Param("ext"), "1006");
    EXPECT_TRUE(CloseWorks(panel));
    Unscaled(1.);  // the stamp has bounced in
    EXPECT_FLOAT_EQ(Named(panel->mItems[0]->node(), "getted")->transform().localScale().x, 1.f);
    EXPECT_EQ(TaskPayments(), 1u);
    TapPanel("close");
    Frames(2);
    EXPECT_EQ(Opened<TaskPanel>(), nullptr);
    EXPECT_EQ(closed, 1);

    EXPECT_EQ(ErrorCount(), 0u) << Errors();
    const int paid = meters->gemRewardCount;
    meters->value = target;
    auto store = ReopenStore();
    EXPECT_EQ(StoredStates(*store).substr(0, 1), "2");
    EXPECT_EQ(store->GetInt("gem"), gems + paid);
    EXPECT_EQ(store->GetString(TaskManager::task_refresh_time_key),
              std::to_string(time_base::NextMidnightSeconds(time_base::TicksOf(2026, 6, 10, 15, 30, 0))));
}

// A kill during the payment leaves either neither the gems nor the task collected, or both: never gems
// paid with the task still completed, which the next opening would pay again.
TEST_F(TaskPanelTest, ATasksGemsAndItsCollectedStateReachTheDiskInOneSave) {
    ASSERT_NE(Reach("en_gp"), nullptr);
    Put(1, State::completed);
    Tasks()->Save();
    const int gems = GameManager::gem();
    GameManager::SetGem(gems);  // on disk, not only the starting balance
    const std::filesystem::path file = engine::KeyValueStore::Of(*engine)->file();
    std::string duringPayment;
    const auto token = GameManager::onGemChanged.Subscribe([&](int) {
        engine::KeyValueStore onDisk(file);
        duringPayment = std::to_string(onDisk.GetInt("gem")) + " | " + StoredStates(onDisk);
    });
    TaskPanel* panel = OpenFromHome();
    ASSERT_NE(panel, nullptr);
    Unscaled(1.);
    GameManager::onGemChanged.Unsubscribe(token);
    EXPECT_EQ(duringPayment, std::to_string(gems) + " | 0 1 0");
    EXPECT_EQ(TaskPayments(), 1u);
    engine::KeyValueStore onDisk(file);
    EXPECT_EQ(onDisk.GetInt("gem"), gems + Gems(1));
    EXPECT_EQ(StoredStates(onDisk), "0 2 0");
}

TEST_F(TaskPanelTest, ACollectedTaskDrawsGreenWithItsStampAndPaysNothing) {
    ASSERT_NE(Reach("en_gp"), nullptr);
    Put(0, State::getted);
    Put(1, State::processing, 1);
    const int gems = GameManager::gem();
    TaskPanel* panel = OpenFromHome();
    ASSERT_NE(panel, nullptr);
    Unscaled(1.);
    engine::Node* row = panel->mItems[0]->node();
    EXPECT_FLOAT_EQ(Named(row, "getted")->transform().localScale().x, 1.f);
    EXPECT_FALSE(Visible(row, "complete"));
    EXPECT_TRUE(Visible(panel->mItems[1]->node(), "complete"));
    EXPECT_FLOAT_EQ(Named(panel->mItems[1]->node(), "getted")->transform().localScale().x, 0.f);
    auto* bg = ZPUtils::FindComponent<engine::Image>(row, "bg");
    EXPECT_NEAR(bg->color().g, 233.f / 255.f, 1e-3f);
    EXPECT_EQ(Buttons(panel), "close");
    EXPECT_TRUE(CloseWorks(panel));
    EXPECT_EQ(GameManager::gem(), gems);
    EXPECT_EQ(TaskPayments(), 0u);
}

// After a death the race stands still under the popup; a row finished by its advert then must still
// pay, give "close" back and let the revive offer come.
TEST_F(TaskPanelTest, OnTheDeathPathAtTimeScaleZeroAnAdvertFinishedRowPaysAndTheReviveOfferFollows) {
    int offers = 0;
    auto fake = GameSceneContinuePanel::factory.Scoped(
        [&](engine::Node*, int, bool, auto, auto) -> GameSceneContinuePanel* {
            ++offers;
            return nullptr;
        });
    GameScene* scene = RaceAndDie();
    ASSERT_NE(scene, nullptr);
    Put(0, State::completed);
    Put(1, State::processing, 0);
    const int gems = GameManager::gem();
    TaskPanel* panel = AwaitPanel();
    ASSERT_NE(panel, nullptr);
    Unscaled(4.);
    ASSERT_EQ(engine->time().timeScale(), 0.f);
    EXPECT_EQ(GameManager::gem(), gems + Gems(0));
    EXPECT_TRUE(CloseWorks(panel));

    bridge->rewardedAnswer = AdAnswer::yes;
    TapRow(panel, 1, "complete");
    EXPECT_FALSE(CloseWorks(panel));
    Unscaled(1.);
    const std::string full = std::to_string(Task(1).template_->value);
    EXPECT_EQ(Progress(panel, 1), full + "/" + full);
    EXPECT_EQ(Task(1).state, State::getted);
    EXPECT_EQ(GameManager::gem(), gems + Gems(0) + Gems(1));
    EXPECT_TRUE(CloseWorks(panel));
    EXPECT_EQ(offers, 0);
    TapPanel("close");
    Frames(2);
    EXPECT_EQ(Opened<TaskPanel>(), nullptr);
    EXPECT_EQ(offers, 1);
    EXPECT_EQ(ErrorCount(), 0u) << Errors();
}

// Two rows collecting and "close" taken between their payments (it works once the first has paid):
// the second row's tweens die with the popup, its task stays completed, the next opening pays it once.
TEST_F(TaskPanelTest, TwoRowsCollectingAndACloseBetweenPayEachTaskOnceOverTwoOpenings) {
    ASSERT_NE(Reach("en_gp"), nullptr);
    Put(0, State::completed);
    Put(1, State::processing, 0);
    const int gems = GameManager::gem();
    bridge->rewardedAnswer = AdAnswer::yes;
    TaskPanel* panel = OpenFromHome();
    ASSERT_NE(panel, nullptr);
    Unscaled(0.2);
    TapRow(panel, 1, "complete");
    EXPECT_TRUE(panel->mItems[1]->collecting());
    Unscaled(0.45);  // the first has paid, the second not yet
    EXPECT_EQ(GameManager::gem(), gems + Gems(0));
    ASSERT_TRUE(panel->mItems[1]->collecting());
    EXPECT_TRUE(CloseWorks(panel));
    TapPanel("close");
    Frames(2);
    EXPECT_EQ(Opened<TaskPanel>(), nullptr);
    Unscaled(1.);
    EXPECT_EQ(GameManager::gem(), gems + Gems(0));
    EXPECT_EQ(Task(1).state, State::completed);

    panel = OpenFromHome();
    ASSERT_NE(panel, nullptr);
    Unscaled(1.);
    EXPECT_EQ(GameManager::gem(), gems + Gems(0) + Gems(1));
    EXPECT_EQ(TaskPayments(), 2u);
    const int paid = Gems(0) + Gems(1);
    panel->Close();
    Frames(2);
    auto store = ReopenStore();
    EXPECT_EQ(store->GetInt("gem"), gems + paid);
    EXPECT_EQ(StoredStates(*store), "2 2 0");
}

// The advert of a row whose popup is gone by its answer: nothing of the popup is touched, the task is
// completed and saved all the same, and a failed advert leaves the row as it was.
TEST_F(TaskPanelTest, ACompleteAdvertAnsweredAfterThePopupWentKeepsTheTaskAndAFailedOneChangesNothing) {
    ASSERT_NE(Reach("en_gp"), nullptr);
    Put(1, State::processing, 1);
    bridge->rewardedAnswer = AdAnswer::no;
    TaskPanel* panel = OpenFromHome();
    ASSERT_NE(panel, nullptr);
    TapRow(panel, 1, "complete");
    Frames(2);
    EXPECT_EQ(Task(1).state, State::processing);
    EXPECT_TRUE(Visible(panel->mItems[1]->node(), "complete"));

    bridge->rewardedAnswer = AdAnswer::held;
    TapRow(panel, 1, "complete");
    ASSERT_TRUE(bridge->pendingReward);
    TapPanel("close");  // held by the advert
    EXPECT_EQ(Opened<TaskPanel>(), panel);
    engine->Destroy(panel->node());
    Frames(2);
    ASSERT_EQ(Opened<TaskPanel>(), nullptr);
    const int gems = GameManager::gem();
    EXPECT_TRUE(bridge->AnswerReward(true));
    Frames(2);
    EXPECT_EQ(Task(1).state, State::completed);
    EXPECT_EQ(GameManager::gem(), gems);
    EXPECT_EQ(ErrorCount(), 0u) << Errors();
    auto store = ReopenStore();
    EXPECT_EQ(StoredStates(*store), "0 1 0");
}

// All three collected: the refresh offer and the countdown to the first midnight after the last
// collection; at midnight the popup draws the next three itself, and a popup opened after midnight
// shows them before any countdown is drawn.
TEST_F(TaskPanelTest, AllCollectedWaitsForMidnightWithItsCountdownThenDrawsTheNextThreeOnce) {
    struct Case {
        const char* name;
        bool nextDay;
    };
    for (const Case c : {Case{"opened at 22:00", false}, Case{"opened the next day", true}}) {
        SCOPED_TRACE(c.name);
        UseClock();
        ASSERT_NE(Reach("en_gp"), nullptr);
        clock.Set(22, 0, 0);
        for (int i = 0; i < 3; ++i)
            Put(i, State::getted);
        Tasks()->ResetRefreshTime();
        const int seek = TaskManager::taskSeekIndex();
        const std::string firstKey = Task(0).template_->key;
        if (c.nextDay) clock.Set(23, 59, 59), clock.NextDay();
        TaskPanel* panel = OpenFromHome();
        ASSERT_NE(panel, nullptr);
        if (!c.nextDay) {
            EXPECT_EQ(Buttons(panel), "refresh nothanks nothanksBg countdownNode");
            EXPECT_EQ(TextOf(panel->node(), "countdown"), GameManager::GetText("@6002") + " 02:00:00");
            auto* icon = ZPUtils::FindComponent<engine::RectTransform>(panel->node(), "countdownIcon");
            EXPECT_LT(icon->anchoredPosition().x, -8.f - icon->sizeDelta().x / 2.f - 20.f);
            // Ticking while the world stands still, as after a death.
            engine->time().SetTimeScale(0.f);
            clock.Set(23, 59, 58);
            Unscaled(1.);
            EXPECT_EQ(TextOf(panel->node(), "countdown"), GameManager::GetText("@6002") + " 00:00:02");
            clock.Set(0, 0, 0);
            clock.NextDay();
            EXPECT_EQ(Task(0).template_->key, firstKey);
            Unscaled(1.);
        }
        EXPECT_NE(Task(0).template_->key, firstKey);
        EXPECT_EQ(TaskManager::taskSeekIndex(), seek + 3);
        EXPECT_EQ(Buttons(panel), "close");
        for (int i = 0; i < 3; ++i)
            EXPECT_TRUE(Visible(panel->mItems[size_t(i)]->node(), "complete"));
        Unscaled(3.);
        EXPECT_EQ(TaskManager::taskSeekIndex(), seek + 3);
        panel->Close();
        Frames(2);
        auto store = ReopenStore();
        EXPECT_EQ(StoredStates(*store), "0 0 0");
        EXPECT_EQ(store->GetInt(TaskManager::task_seekindex_key), seek + 3);
        GameScene::ResetForTests();
        log.Clear();
    }
}

// The refresh advert: success draws one new set, a failure none, and midnight passing while it plays
// draws one set, not one in the countdown and another on success. The set is the advert's earning: it
// is drawn and kept even when the popup went before the answer.
TEST_F(TaskPanelTest, TheRefreshAdvertDrawsOneSetEvenAcrossMidnightAndAFailedOneNone) {
    struct Case {
        const char* name;
        bool earned;
        bool midnightDuringAdvert;
        bool panelGone;
        int newSets;
    };
    const Case cases[] = {
        {"watched", true, false, false, 1},
        {"failed", false, false, false, 0},
        {"watched across midnight", true, true, false, 1},
        {"watched after the popup went", true, false, true, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UseClock();
        ASSERT_NE(Reach("en_gp"), nullptr);
        clock.Set(23, 59, 50);
        for (int i = 0; i < 3; ++i)
            Put(i, State::getted);
        Tasks()->ResetRefreshTime();
        const int seek = TaskManager::taskSeekIndex();
        bridge->rewardedAnswer = AdAnswer::held;
        TaskPanel* panel = OpenFromHome();
        ASSERT_NE(panel, nullptr);
        Unscaled(0.6);
        TapPanel("refresh");
        ASSERT_TRUE(bridge->pendingReward);
        if (c.midnightDuringAdvert) {
            clock.Set(0, 0, 1);
            clock.NextDay();
            Unscaled(1.1);
            EXPECT_EQ(TaskManager::taskSeekIndex(), seek + 3);
        }
        if (c.panelGone) {
            engine->Destroy(panel->node());
            Frames(2);
            ASSERT_EQ(Opened<TaskPanel>(), nullptr);
        }
        EXPECT_TRUE(bridge->AnswerReward(c.earned));
        Frames(2);
        EXPECT_EQ(TaskManager::taskSeekIndex(), seek + 3 * c.newSets);
        EXPECT_EQ(Task(2).state, c.newSets ? State::processing : State::getted);
        if (!c.panelGone) {
            EXPECT_EQ(Buttons(panel), c.newSets ? "close" : "refresh nothanks nothanksBg countdownNode");
            // The popup takes taps again after the answer.
            TapPanel(c.newSets ? "close" : "nothanks");
        }
        Frames(2);
        EXPECT_EQ(Opened<TaskPanel>(), nullptr);
        EXPECT_EQ(TaskManager::taskSeekIndex(), seek + 3 * c.newSets);
        EXPECT_EQ(ErrorCount(), 0u) << Errors();
        auto store = ReopenStore();
        EXPECT_EQ(StoredStates(*store), c.newSets ? "0 0 0" : "2 2 2");
        GameScene::ResetForTests();
        log.Clear();
    }
}

}  // namespace
}  // namespace tasktest
