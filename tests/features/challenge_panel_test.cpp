// The challenge popup on the home page, tapped through the engine's input: the one action, the
// selection frame and the tints of each run state; a start that takes the flags once however often it
// is hit; the collect of a finished run (gems, the prize vehicle, the reset or the close) with the
// store read back as a kill would leave it; and the challenge strip of the race's top bar.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "app/loading_scene.h"
#include "data/tables/theme_template.h"
#include "engine/core/engine.h"
#include "engine/services/key_value_store.h"
#include "engine/ui/rect_transform.h"
#include "features/challenge_fixture.h"
#include "ui/tips.h"
#include "ui/zp_utils.h"

using namespace challengetest;

namespace {

constexpr engine::Color kWhite{1.f, 1.f, 1.f, 1.f};
constexpr engine::Color kGold{1.f, 0.9f, 0.f, 1.f};

// Alpha counts here as well, so an item with the right tint at the wrong opacity fails. The
// tolerance of 0.001 per channel absorbs float rounding and still separates white from a light
// grey.
bool Near(engine::Color a, engine::Color b) {
    return std::abs(a.r - b.r) < 1e-3f && std::abs(a.g - b.g) < 1e-3f && std::abs(a.b - b.b) < 1e-3f &&
           std::abs(a.a - b.a) < 1e-3f;
}

// Checks the names by which nodes are looked up, first in the panel and then in the strip. A node
// renamed in a layout fails here under its own name, before the behaviour tests trip over it.
TEST_F(ChallengeTest, TheLayoutsHoldEveryNodeTheirCodeFindsAndTheShowStartsUnseen) {
    ASSERT_NE(Home(), nullptr) << Errors();
    SetRun({State::waitChallenge, 0, 0, false});
    ChallengePanel* panel = Open();
    ASSERT_NE(panel, nullptr);
    for (const char* name : {"bg", "frame", "close", "timelimit", "grids", "bigItem", "bigIcon", "bigRewards",
                             "ShopTagNode", "selected", "btnNode", "challenge", "challengeFlagCount",
                             "continue", "getRewards", "rewardShow", "light", "rewardIcon", "Image"})
        EXPECT_NE(Named(panel->node(), name), nullptr) << name;
    // Each grid item must carry its own icon and rewards text, because later checks search inside
    // one item at a time. The number of items is asserted in the next test.
    for (size_t i = 0; i < panel->ccgrids->childCount(); ++i) {
        engine::Node* item = panel->ccgrids->child(i);
        EXPECT_EQ(item->name(), "item");
        EXPECT_NE(Named(item, "icon"), nullptr);
        EXPECT_NE(Named(item, "rewards"), nullptr);
    }
    // Open() has already let 0.6 s of unscaled time pass, so this shows that the prize show stays
    // unseen through the entrance, and not just when the panel is created.
    EXPECT_EQ(panel->ccrewardShow_CanvasGroup->alpha(), 0.f);
    ASSERT_NE(panel->mShopTagBox, nullptr);
    EXPECT_EQ(panel->mShopTagBox->node()->parent(), panel->ccShopTagNode.get());

    ChallengeLevelsInfo* strip = ChallengeLevelsInfo::Create(PopupLayer());
    ASSERT_NE(strip, nullptr);
    for (int j = 0; j < 9; ++j)
        EXPECT_EQ(strip->dot(j)->name(), "dot") << j;
    for (const char* name : {"challengeRewardIcon", "deathMark", "Text"})
        EXPECT_NE(Named(strip->node(), name), nullptr) << name;
    EXPECT_EQ(ErrorCount(), 0u) << Errors();
}

// Walks one panel per run state through the same checks. The table gives the expected result for
// the grid items 0 to 7 and, apart from them, for the big item, which stands for the ninth reward.
TEST_F(ChallengeTest, EachRunStateShowsOneActionTheFrameWhereTheRunStandsAndGoldWhatIsCleared) {
    ASSERT_NE(Home(), nullptr) << Errors();
    struct Case {
        Progress run;
        const char* button;
        int frameOn;  // grid item, 8 for the big item, -1 hidden
        int goldItems;
        bool bigGold;
    };
    // The order of the rows matters: SetRun can grant the prize vehicle but has no way to take it
    // back, so the rows without it come first. In the rewards rows the gold follows the completed
    // count: 8 cleared tints the eight grid items, and the big item turns gold only with 9.
    const Case cases[] = {
        {{State::waitChallenge, 0, 0, false}, "challenge", 0, 0, false},
        {{State::challenging, 0, 0, false}, "continue", 0, 0, false},
        {{State::challenging, 3, 0, false}, "continue", 3, 3, false},
        {{State::rewards, 5, 5, false}, "getRewards", -1, 5, false},
        {{State::rewards, 8, 8, false}, "getRewards", -1, 8, false},
        // From here on the prize vehicle is owned.
        // A level index left over from an earlier run: waiting frames item 0 and tints nothing.
        {{State::waitChallenge, 5, 0, true}, "challenge", 0, 0, false},
        {{State::challenging, 8, 0, true}, "continue", 8, 8, false},
        {{State::rewards, 8, 9, true}, "getRewards", -1, 8, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.button) + " L=" + std::to_string(c.run.levelIndex) +
                     " n=" + std::to_string(c.run.completed) + (c.run.owned ? " owned" : ""));
        SetRun(c.run);
        // SetRun writes only the challenging flag, the level index and the completed count, so
        // this proves that the three add up to the state meant. With the flag off, a count of 0
        // gives waiting and a count of 5 gives rewards.
        ASSERT_EQ(challenge()->state(), c.run.state);
        ChallengePanel* panel = Open();
        ASSERT_NE(panel, nullptr) << Errors();
        // Compares all three buttons with the expected one, so a second action left visible fails
        // as surely as a missing one. Shown() looks at the whole parent chain and takes a null
        // node as hidden.
        for (const char* b : {"challenge", "continue", "getRewards"})
            EXPECT_EQ(Shown(Named(panel->node(), b)), std::string(b) == c.button) << b;
        EXPECT_EQ(TextOf(Named(panel->node(), "challengeFlagCount")),
                  GameManager::KM(ChallengeManager::cost()));
        EXPECT_EQ(TextOf(Named(panel->node(), "timelimit")), GameManager::GetTimeLimitDescription());

        engine::Node* grids = panel->ccgrids.get();
        // Stops the test before the loop, which indexes children 0 to 7, and later the frame check
        // index the grid.
        ASSERT_EQ(grids->childCount(), 8u);
        for (int i = 0; i < 8; ++i) {
            engine::Node* item = grids->child(static_cast<size_t>(i));
            EXPECT_EQ(TextOf(Named(item, "rewards")), GameManager::KM(Reward(i)->gemReward)) << i;
            // With the run at level 3, items 0, 1 and 2 are gold and item 3 is still white: the
            // level being played carries the frame, not the tint.
            EXPECT_TRUE(Near(ColorOf(item), i < c.goldItems ? kGold : kWhite)) << "item " << i;
        }
        engine::Node* big = panel->ccbigItem_Image->node();
        EXPECT_TRUE(Near(ColorOf(big), c.bigGold ? kGold : kWhite));

        engine::Node* frame = panel->ccselected.get();
        ASSERT_NE(frame, nullptr);
        EXPECT_EQ(Shown(frame), c.frameOn >= 0);
        if (c.frameOn >= 0) {
            // The frame is moved under the item it marks, so its parent tells where the run
            // stands. Index 8 has no grid child and means the big item.
            EXPECT_EQ(frame->parent(), c.frameOn == 8 ? big : grids->child(static_cast<size_t>(c.frameOn)));
            // Anchors at the parent's corners with offsets of -4 and 4 make the frame reach 4
            // units past its parent on every side, whatever the parent's size: a 100 by 80 item
            // would get a 108 by 88 frame. The same values must therefore hold on the grid items
            // and on the big item.
            auto* rect = frame->GetComponent<engine::RectTransform>();
            EXPECT_EQ(rect->anchorMin(), engine::Vec2(0.f, 0.f));
            EXPECT_EQ(rect->anchorMax(), engine::Vec2(1.f, 1.f));
            EXPECT_EQ(rect->offsetMin(), engine::Vec2(-4.f, -4.f));
            EXPECT_EQ(rect->offsetMax(), engine::Vec2(4.f, 4.f));
        }

        // The big item: the vehicle with its tags, or its gems once it is owned.
        EXPECT_EQ(Shown(panel->mShopTagBox->node()), !c.run.owned);
        EXPECT_EQ(SpriteName(panel->ccbigIcon_Image.get()),
                  c.run.owned ? "remind_dom" : Prize()->template_->icon);
        EXPECT_EQ(TextOf(panel->ccbigRewards_Text->node()),
                  c.run.owned ? GameManager::KM(Reward(8)->gemReward) : "");
        // Destroys the panel directly instead of tapping close, so the close callback does not run
        // and the count checked after the loop stays 0.
        engine->DestroyImmediate(panel->node());
    }
    EXPECT_EQ(closed, 0);
    EXPECT_EQ(ErrorCount(), 0u) << Errors();
}

TEST_F(ChallengeTest, TheCostStartsOneRunAndOneRaceHoweverOftenItIsTappedAndOneFlagLessShowsTheToast) {
    ASSERT_NE(Home(), nullptr) << Errors();
    const int cost = ChallengeManager::cost();
    // The level index of 4 is a leftover on purpose: the start has to put it back to 0, which is
    // checked below both in memory and in the reopened store.
    SetRun({State::waitChallenge, 4, 0, false});

    // One below the cost is the highest balance that must be refused. Nothing may change: no
    // loading, no charge, no cost report, and the run still waiting.
    SetFlags(cost - 1);
    ASSERT_NE(Open(), nullptr);
    TapPanel("challenge");
    Frames(5);
    EXPECT_FALSE(LoadingScene::Loading);
    EXPECT_EQ(GameManager::flag(), cost - 1);
    EXPECT_EQ(challenge()->state(), State::waitChallenge);
    ASSERT_NE(Tips::sLastTips.get(), nullptr);
    EXPECT_EQ(Tips::sLastTips->ccText_Text->text(), GameManager::GetText("@26034"));
    EXPECT_TRUE(bridge->Events("gt_cost_coins").empty());

    // Twice the cost: enough for a second run on a second tap during the loading cover's fade.
    engine->DestroyImmediate(Opened<ChallengePanel>()->node());
    SetFlags(2 * cost);
    ChallengePanel* panel = Open();
    ASSERT_NE(panel, nullptr);
    // Home() has loaded the scene before this point, so the loads are compared with this baseline
    // and not with zero.
    const int loads = gameSceneLoads;
    GameScene* race = AwaitReload([&] {
        TapPanel("challenge");
        // The buttons must already be off when the first tap returns. The panel is still there
        // during the following frames, and the taps further down try it again.
        for (const char* b : {"challenge", "continue", "getRewards", "close"})
            EXPECT_FALSE(ZPUtils::FindComponent<CustomButton>(panel->node(), b)->enabled()) << b;
        Frames(3);
        TapPanel("challenge");
        TapPanel("close");
        // A tap that reaches the handler all the same (the cover not yet over the panel).
        panel->OnClickChallenge();
    });
    ASSERT_NE(race, nullptr) << Errors();
    // Leaves time for a second load set off by the extra taps to happen, so that the count below
    // would catch it.
    Frames(30);
    EXPECT_EQ(gameSceneLoads, loads + 1);
    EXPECT_EQ(GameScene::sceneMode, GameScene::SceneMode::challenge);
    // From twice the cost, one charge leaves exactly the cost. A second charge would leave 0.
    EXPECT_EQ(GameManager::flag(), cost);
    // An assert and not an expectation, because the next lines read element 0 of the list.
    ASSERT_EQ(bridge->Events("gt_cost_coins").size(), 1u);
    EXPECT_EQ(bridge->Events("gt_cost_coins")[0]->Param("method"), "challenge");
    EXPECT_EQ(bridge->Events("gt_cost_coins")[0]->Param("coin_num"), std::to_string(cost));
    EXPECT_EQ(challenge()->state(), State::challenging);
    EXPECT_EQ(challenge()->levelIndex(), 0);
    EXPECT_EQ(challenge()->remainingTimes(), 3);
    EXPECT_EQ(closed, 0) << "the panel went with the scene, not through close";

    std::unique_ptr<engine::KeyValueStore> store = ReopenStore();
    EXPECT_EQ(store->GetInt("flag"), cost);
    EXPECT_EQ(store->GetInt("challengeLevelIndex"), 0);
}

TEST_F(ChallengeTest, ExactlyTheCostStartsTheRunAndLeavesNoFlag) {
    ASSERT_NE(Home(), nullptr) << Errors();
    const int cost = ChallengeManager::cost();
    SetRun({State::waitChallenge, 0, 0, false});
    // The other side of the limit: a balance equal to the cost is enough, where one flag less was
    // refused above.
    SetFlags(cost);
    ASSERT_NE(Open(), nullptr);
    ASSERT_NE(AwaitReload([&] { TapPanel("challenge"); }), nullptr) << Errors();
    EXPECT_EQ(GameScene::sceneMode, GameScene::SceneMode::challenge);
    EXPECT_EQ(GameManager::flag(), 0);
    EXPECT_EQ(challenge()->state(), State::challenging);
    std::unique_ptr<engine::KeyValueStore> store = ReopenStore();
    // The default of -1 tells a stored 0 from a key that was not written.
    EXPECT_EQ(store->GetInt("flag", -1), 0);
}

// An activity whose theme has no level starts no run: the flags stay, the home page stays.
TEST_F(ChallengeTest, AThemeWithoutLevelsChargesNothingAndEntersNothing) {
    ASSERT_NE(Home(), nullptr) << Errors();
    ActivityChallengeTemplate* packaged = challenge()->currentChallengeTemplate();
    ASSERT_NE(packaged, nullptr);
    ASSERT_NE(packaged->theme, nullptr);
    // The theme and the activity are copied so that the loaded tables stay untouched. The manager
    // is given the address of a local copy, so the packaged template has to be put back before
    // this function ends.
    ThemeTemplate emptyTheme = *packaged->theme;
    emptyTheme.levelList.clear();
    ActivityChallengeTemplate noLevels = *packaged;
    noLevels.theme = &emptyTheme;
    challenge()->SetCurrentChallengeTemplate(&noLevels);
    ASSERT_EQ(challenge()->currentLevel(), nullptr);
    const int cost = ChallengeManager::cost();
    // The balance covers the cost, so the refusal can only come from the missing level and not
    // from the flag check.
    SetFlags(cost);
    const int loads = gameSceneLoads;
    ChallengePanel* panel = Open();
    ASSERT_NE(panel, nullptr);
    TapPanel("challenge");
    Frames(30);
    EXPECT_FALSE(LoadingScene::Loading);
    EXPECT_EQ(gameSceneLoads, loads);
    EXPECT_EQ(GameManager::flag(), cost);
    EXPECT_TRUE(bridge->Events("gt_cost_coins").empty());
    EXPECT_FALSE(challenge()->isChallenging());
    EXPECT_EQ(Opened<ChallengePanel>(), panel);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "ChallengePanel: the challenge has no level to play"));
    challenge()->SetCurrentChallengeTemplate(packaged);
}

TEST_F(ChallengeTest, ContinueEntersTheRunningChallengeOnce) {
    ASSERT_NE(Home(), nullptr) << Errors();
    SetRun({State::challenging, 3, 0, false});
    // With no flags at all, a continue that charged anything or checked the balance like a start
    // would fail here.
    SetFlags(0);
    ChallengePanel* panel = Open();
    ASSERT_NE(panel, nullptr);
    const int loads = gameSceneLoads;
    ASSERT_NE(AwaitReload([&] {
                  TapPanel("continue");
                  // The panel counts as leaving as soon as the tap returns. The second tap and the
                  // direct handler call that follow must both come to nothing.
                  EXPECT_TRUE(panel->leaving());
                  Frames(3);
                  TapPanel("continue");
                  panel->OnClickContinue();
              }),
              nullptr);
    Frames(30);
    EXPECT_EQ(gameSceneLoads, loads + 1);
    EXPECT_EQ(GameScene::sceneMode, GameScene::SceneMode::challenge);
    // Unlike a start, continuing keeps the level: the run goes on at index 3.
    EXPECT_EQ(challenge()->levelIndex(), 3);
    EXPECT_TRUE(bridge->Events("gt_cost_coins").empty());
}

TEST_F(ChallengeTest, CollectingPaysTheClearedRowsOnceThenResetsOrGrantsThePrizeAndCloses) {
    struct Case {
        const char* name;
        Progress run;
        int paidRows;
        bool grantsPrize;
    };
    // The ninth row pays gems only if the vehicle is already owned; otherwise the vehicle takes
    // their place, so a full run pays 8 rows plus the prize, or 9 rows. The last row also relies
    // on its place after the one that grants the vehicle.
    const Case cases[] = {
        {"three levels", {State::rewards, 3, 3, false}, 3, false},
        {"died on the ninth", {State::rewards, 8, 8, false}, 8, false},
        {"all nine, prize new", {State::rewards, 8, 9, false}, 8, true},
        {"all nine, prize owned", {State::rewards, 8, 9, true}, 9, false},
    };
    ASSERT_NE(Home(), nullptr) << Errors();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one fixture, so the callback counts and the sent reports are emptied to
        // let the exact counts below speak for one case alone.
        closed = motorChanged = 0;
        bridge->sent.clear();
        SetRun(c.run);
        // Selects another vehicle first, so that finding the prize selected afterwards can only be
        // the work of the collect.
        ShopManager::Instance()->SetSelectedMotorcycle(ShopManager::Instance()->motorcycles.front());
        ChallengePanel* panel = Open();
        ASSERT_NE(panel, nullptr);
        const int gems = GameManager::gem();

        TapPanel("getRewards");
        TapPanel("getRewards");
        // Comparing whole lists checks number and amount together: three cleared rows give one
        // grant of their sum, not three grants, and the second tap adds none.
        EXPECT_EQ(GemGrants(), std::vector<int>{GemsOfRows(c.paidRows)});
        EXPECT_EQ(GameManager::gem(), gems + GemsOfRows(c.paidRows));
        EXPECT_EQ(challenge()->completedLevelCount(), 0) << "cleared with the payment";
        EXPECT_FALSE(ZPUtils::FindComponent<CustomButton>(panel->node(), "close")->enabled());
        auto report = bridge->Events("gt_challenge_reward");
        ASSERT_EQ(report.size(), 1u);
        // The report counts levels from 1: index 3 is sent as "4", and a full run at index 8 as
        // "9".
        EXPECT_EQ(report[0]->Param("challenge_lev"), std::to_string(c.run.levelIndex + 1));
        EXPECT_EQ(motorChanged, c.grantsPrize ? 1 : 0);
        EXPECT_EQ(Prize()->getted, c.run.owned || c.grantsPrize);
        EXPECT_EQ(ShopManager::Instance()->selectedMotorcycle() == Prize(), c.grantsPrize);
        EXPECT_EQ(bridge->Events("gt_get_equ").size(), c.grantsPrize ? 1u : 0u);
        if (c.grantsPrize) {
            EXPECT_EQ(bridge->Events("gt_get_equ")[0]->Param("method"), "challenge");
            EXPECT_FALSE(Shown(panel->ccframe.get()));
            EXPECT_EQ(SpriteName(panel->ccrewardIcon_Image.get()), Prize()->template_->icon);
        }

        // At 1.1 s the two outcomes have parted: the prize show is fully visible with the panel
        // still open, while a collect without a prize is already back to waiting. The close after
        // the prize falls within the following second.
        Seconds(1.1);
        if (c.grantsPrize) {
            EXPECT_EQ(closed, 0);
            EXPECT_FALSE(Shown(Named(panel->node(), "challenge"))) << "no redraw before the close";
            EXPECT_NEAR(panel->ccrewardShow_CanvasGroup->alpha(), 1.f, 1e-4f);
            Seconds(1.0);
            EXPECT_EQ(closed, 1);
            EXPECT_EQ(Opened<ChallengePanel>(), nullptr);
        } else {
            // Back to waiting: the start button, the buttons on again, the collected items as the tween left
            // them.
            EXPECT_TRUE(Shown(Named(panel->node(), "challenge")));
            EXPECT_FALSE(Shown(Named(panel->node(), "getRewards")));
            EXPECT_TRUE(ZPUtils::FindComponent<CustomButton>(panel->node(), "close")->enabled());
            // This is 240/255 in each channel, about 0.059 below white, so Near() tells it from
            // both the white and the gold of a freshly opened panel.
            EXPECT_TRUE(Near(ColorOf(panel->ccgrids->child(0)),
                             engine::Color(0.9411765f, 0.9411765f, 0.9411765f, 1.f)));
            // Brings the wait to 2.6 s after the taps, later than the 2.1 s by which the prize
            // case has closed, so a close that was merely late would show.
            Seconds(1.5);
            EXPECT_EQ(closed, 0);
            ASSERT_EQ(Opened<ChallengePanel>(), panel);
            engine->DestroyImmediate(panel->node());
        }
        // Counted again after the waits, so a payment made by a later step of the animation would
        // be caught too.
        EXPECT_EQ(GemGrants().size(), 1u) << "paid once";
        EXPECT_EQ(challenge()->state(), State::waitChallenge);
    }
}

TEST_F(ChallengeTest, AKillDuringTheCollectLeavesTheGemsPaidAndNothingPending) {
    ASSERT_NE(Home(), nullptr) << Errors();
    SetRun({State::rewards, 3, 3, false});
    const int gems = GameManager::gem();
    ASSERT_NE(Open(), nullptr);
    TapPanel("getRewards");
    // Stops partway through the collect, well before the 1.1 s at which the test above finds it
    // finished. The payment must not depend on the animation reaching its end.
    Seconds(0.5);
    // What is on disk now is what a kill would leave: read by another connection, nothing saved for it.
    engine::KeyValueStore onDisk(engine::KeyValueStore::Of(*engine)->file());
    EXPECT_EQ(onDisk.GetInt("gem"), gems + GemsOfRows(3));
    // SetRun had put 3 here. The gems and the cleared count have to reach the disk together: paid
    // gems beside a count of 3 would bring the run back as one still to collect.
    EXPECT_EQ(onDisk.GetInt("completedLevelCount", -1), 0) << "the rewards would be paid again";
    EXPECT_EQ(onDisk.GetInt("isChallenging", -1), 0);
}

}  // namespace
