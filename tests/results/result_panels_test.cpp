// The coin and gem results on their packaged layouts, tapped through the UI input: what each race pays
// on either path (labels, report, flag), the ad's multiple drawn or read and kept in range, the late
// no-thanks button, the 1 s of game time before the interstitial, the callback once after it, and the
// buttons held while a rewarded ad is pending so that a level is paid and completed once.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <functional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "core/ab_test_manager.h"
#include "data/state/game_manager.h"
#include "data/state/theme_manager.h"
#include "data/tables/constant_template.h"
#include "data/tables/level_template.h"
#include "data/tables/main_template.h"
#include "engine/core/node.h"
#include "engine/core/object.h"
#include "engine/core/random.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "results/game_scene_gem_result_panel.h"
#include "results/game_scene_result_panel.h"
#include "results/results_fixture.h"
#include "support/recording_bridge.h"
#include "support/ui_tap.h"

using namespace resultstest;
using testsupport::AdAnswer;

namespace {

// Fixture that runs both result panels against a recording bridge. A tap on a panel changes the
// GameManager balances, adds reports to the bridge and, after the wait, adds the panel to
// `completed`. The tests compare all three. These records grow for the whole of a test, so a loop
// over cases has to clear `completed` and `app->sent` at the end of each turn, or the next turn
// counts the old entries too.
class ResultPanelsTest : public ResultsTest {
protected:
    testsupport::RecordingBridge* app = nullptr;
    std::vector<std::string> calls;
    // The fixed seed makes the drawn ad multiples the same on each run. Some expectations below
    // depend on which values come up.
    engine::Random rng{42};
    // The panels handed back, in order.
    std::vector<const void*> completed;

    void SetUp() override {
        ResultsTest::SetUp();
        // Services are set again because the last slot has to hold the seeded generator. The slot
        // before it, which takes the click reports, stays null.
        GameManager::SetServices({&archive.kv, &clock, &engine, &remote, nullptr, &rng});
        app = engine.CreateNode()->AddComponent<testsupport::RecordingBridge>();
        app->log = &calls;
        // By default an interstitial is answered at once, so a finish runs through to its callback
        // without help. A test that checks the order of the steps switches this to held and closes
        // the ad itself.
        app->interstitialAnswer = AdAnswer::yes;
        const std::string abt = ABTestManager::abtValue();
        // Both placements get zeros under keys that start with the current test group's value.
        // They are written before InitAdsControlInformation runs, so they are in place by then,
        // and cases that follow each other within seconds can each show their interstitial.
        for (const char* placement : {"inter_end", "native_end"}) {
            remote.ints[abt + "_" + placement + "_cdSeconds"] = 0;
            remote.ints[abt + "_" + placement + "_openLevel"] = 0;
        }
        GameManager::InitAdsControlInformation();
        Frames(1);
        // Cleared after one frame with the new bridge, so that nothing logged or reported during
        // the setup counts in Requests(), Gains() or EndPlay().
        calls.clear();
        app->sent.clear();
    }

    // Rank is an index from 0, so 0 is first place, while the end report gives rank + 1. The
    // defaults are chosen to be recognised in that report: 42.4 s becomes "42", one continue "1"
    // and six gems "6".
    GameSceneResultPanel* OpenCoins(int rank, int kills, float time = 42.4f, int continues = 1,
                                    int gems = 6) {
        return GameSceneResultPanel::Create(canvas, time, continues, gems, rank, kills,
                                            [this](GameSceneResultPanel* p) { completed.push_back(p); });
    }
    // The default time of 30.6 s is reported as "31", where the coin panel's 42.4 s gives "42".
    // Together the two show that the duration is rounded to the nearest second and not cut off.
    GameSceneGemResultPanel* OpenGems(LevelType type, int gems, float time = 30.6f, int continues = 2) {
        return GameSceneGemResultPanel::Create(
            canvas, Level(type), continues, time, gems,
            [this](GameSceneGemResultPanel* p) { completed.push_back(p); });
    }
    // Takes the first table row of the type, and gives null when the table has none. The callers
    // pass the result straight to the panel without checking it.
    static LevelTemplate* Level(LevelType type) {
        for (LevelTemplate* row : LevelTemplate::Lis())
            if (row->type == type) return row;
        return nullptr;
    }
    void Tap(engine::Component* panel, const char* name) {
        testsupport::TapNamed(engine, panel->node(), name);
    }
    // Waits the no-thanks button in (unscaled) and taps it.
    void NoThanks(engine::Component* panel) {
        // The longest delay is 2 s and growing in takes 0.3 s, so the button is whole at 2.3 s.
        // The remaining 0.1 s is margin. A shorter wait could tap a button that still has scale 0.
        Seconds(2.4);
        Tap(panel, "nothanks");
    }
    // Each gain becomes one string, such as "coin 190 normal_result_ad", in the order it was
    // reported. Comparing the whole list therefore also catches an extra, missing or swapped
    // report.
    std::vector<std::string> Gains() const {
        std::vector<std::string> out;
        for (const auto* s : app->Events("gt_get_coins"))
            out.push_back(s->Param("coin_type") + " " + s->Param("coin_num") + " " + s->Param("method"));
        return out;
    }
    // Gives the parameter only when exactly one end report was sent. Otherwise it returns a text
    // such as "(2 reports)", which matches no expected value, so a level reported twice or not at
    // all fails with the count in the message.
    std::string EndPlay(const char* key) const {
        const auto sent = app->Events("gt_end_play");
        return sent.size() == 1 ? sent[0]->Param(key) : "(" + std::to_string(sent.size()) + " reports)";
    }
    // Read from the loaded table, so the expected sums follow the configured reward per kill and
    // need no edit when it changes.
    static int KillCoins() { return GameManager::config->constant->DefeatPlayerCoinReward; }
    static float Scale(engine::Node* n) { return n->transform().localScale().x; }
    void Playing(int playTimes) {
        ThemeManager* themes = ThemeManager::Instance();
        themes->playTimes = playTimes;
        themes->RefreshData();
    }
};

TEST_F(ResultPanelsTest, TheLayoutsHoldEveryNodeOfTheirPanelWithItsKindAndTheMovedButtonsAtTheTop) {
    // `text` and `button` are checked in both directions, so a stray component fails as well.
    // `image` is checked only where it is true: a node marked false may still carry an image.
    struct Node {
        const char* name;
        bool image, text, button;
    };
    const Node shared[] = {{"bg", true, false, false},       {"part1", false, false, false},
                           {"title", false, true, false},    {"Image", true, false, false},
                           {"getfree", true, false, true},   {"getfreeCount", false, true, false},
                           {"multiple", false, true, false}, {"nothanksBg", true, false, false},
                           {"nothanks", false, true, true}};
    const Node coins[] = {{"coinCount", false, true, false},       {"coinIcon", true, false, false},
                          {"rankNode", false, false, false},       {"gold", true, false, false},
                          {"rankInfo", false, true, false},        {"rankReward", false, true, false},
                          {"typeIcon", true, false, false},        {"node", false, false, false},
                          {"defeatCount", false, true, false},     {"defeatReward", false, true, false},
                          {"flagRewardNode", false, false, false}, {"flagIcon", true, false, false},
                          {"getfreeCoin", true, false, false}};
    const Node gems[] = {{"gemCount", false, true, false},
                         {"gemIcon", true, false, false},
                         {"getfreeGem", true, false, false}};
    struct Layout {
        const char* path;
        std::vector<Node> own;
    };
    for (const Layout& layout :
         {Layout{GameSceneResultPanel::kLayout, {std::begin(coins), std::end(coins)}},
          Layout{GameSceneGemResultPanel::kLayout, {std::begin(gems), std::end(gems)}}}) {
        SCOPED_TRACE(layout.path);
        engine::Node* root = res->Instantiate(layout.path, canvas);
        ASSERT_NE(root, nullptr);
        std::vector<Node> all(std::begin(shared), std::end(shared));
        all.insert(all.end(), layout.own.begin(), layout.own.end());
        // Guards the lists themselves: 9 shared nodes and 13 coin nodes make 22, and 9 with 3 gem
        // nodes make 12. The path is compared as a std::string because comparing two const char
        // pointers would compare addresses.
        EXPECT_EQ(all.size(), layout.path == std::string(GameSceneResultPanel::kLayout) ? 22u : 12u);
        for (const Node& n : all) {
            SCOPED_TRACE(n.name);
            engine::Node* found = testsupport::FindNamed(root, n.name);
            ASSERT_NE(found, nullptr);
            if (n.image) {
                auto* image = found->GetComponent<engine::Image>();
                ASSERT_NE(image, nullptr);
                EXPECT_NE(image->sprite(), nullptr) << "a sprite the atlas has";
            }
            EXPECT_EQ(found->GetComponent<engine::Text>() != nullptr, n.text);
            EXPECT_EQ(found->GetComponent<CustomButton>() != nullptr, n.button);
        }
        // The native card moves the panel's direct children of these names only.
        for (const char* moved : {"getfree", "nothanks"})
            EXPECT_NE(root->Find(moved), nullptr) << moved << " is a direct child";
        // The first layout has to be gone before the second is made, since both hold nodes of the
        // same shared names under one canvas.
        engine.DestroyImmediate(root);
    }
    EXPECT_EQ(LogCount("sprite"), 0u);
}

// --- The coin result ---

TEST_F(ResultPanelsTest, EachRacePaysItsCoinsAndOneFlagOnceOnEitherPath) {
    struct Case {
        const char* what;
        int rank, kills;
        int coins;  // before any multiple
        const char* rankText;
    };
    // First place is worth 100, second 95 and index 20 nothing, and each kill adds KillCoins() on
    // top. With a reward of 10 a kill, the first row would be 3 * 10 + 100 = 130, and an ad with
    // multiple 3 would pay 390.
    const Case cases[] = {
        {"first place with 3 kills", 0, 3, 3 * KillCoins() + 100, "@23001"},
        {"second place with none", 1, 0, 95, "@23002"},
        {"rank index 20 with none", 20, 0, 0, "@23004"},
    };
    for (const Case& c : cases)
        for (bool ad : {false, true}) {
            SCOPED_TRACE(std::string(c.what) + (ad ? ", ad" : ", no thanks"));
            app->rewardedAnswer = AdAnswer::yes;
            // Read anew for each case, because the payments of earlier cases stay in the balance.
            // The checks compare differences, not totals.
            const int coin = GameManager::coin(), flag = GameManager::flag();
            GameSceneResultPanel* panel = OpenCoins(c.rank, c.kills);
            ASSERT_NE(panel, nullptr);
            const int m = panel->mMultiple;
            Seconds(2.4);  // the entrance, and "nothanks" in
            EXPECT_EQ(panel->mCoinRewardsCount, c.coins);
            EXPECT_EQ(panel->cctitle_Text->text(), GameManager::GetText("@13008", {1}));
            // From index 3 on, the ranks share one text that takes the place as a number, so index
            // 20 is shown as 21. The places before that have a text of their own without a number.
            const std::string rank = c.rank >= 3 ? GameManager::GetText(c.rankText, {c.rank + 1})
                                                 : GameManager::GetText(c.rankText);
            EXPECT_EQ(panel->ccrankInfo_Text->text(), rank);
            EXPECT_EQ(panel->ccdefeatCount_Text->text(), "x " + std::to_string(c.kills));
            EXPECT_EQ(panel->ccdefeatReward_Text->text(), std::to_string(c.kills * KillCoins()));
            // Taking the kill part away from the total leaves what the rank alone pays: 100, 95
            // and 0 in the three cases.
            EXPECT_EQ(panel->ccrankReward_Text->text(), std::to_string(c.coins - c.kills * KillCoins()));
            EXPECT_EQ(panel->cccoinCount_Text->text(), std::to_string(c.coins));
            EXPECT_EQ(panel->ccgetfreeCount_Text->text(), std::to_string(c.coins * m))
                << "shown before the ad";
            EXPECT_EQ(panel->ccmultiple_Text->text(), "x" + std::to_string(m));
            Tap(panel, ad ? "getfree" : "nothanks");
            const int paid = ad ? m : 1;
            EXPECT_EQ(GameManager::coin(), coin + c.coins * paid);
            EXPECT_EQ(GameManager::flag(), flag + 1);
            // Coins are reported before the flag. A payment of 0 is reported too: index 20 without
            // kills still expects "coin 0 normal_result".
            EXPECT_EQ(Gains(), (std::vector<std::string>{"coin " + std::to_string(c.coins * paid) +
                                                             (ad ? " normal_result_ad" : " normal_result"),
                                                         "flag 1 complete_level"}));
            EXPECT_EQ(EndPlay("result"), "success");
            EXPECT_EQ(EndPlay("kill_num"), std::to_string(c.kills));
            EXPECT_EQ(EndPlay("rank"), std::to_string(c.rank + 1));
            EXPECT_EQ(EndPlay("multipleCoin"), std::to_string(paid));
            EXPECT_EQ(EndPlay("levelEndCoin"), std::to_string(c.coins)) << "unmultiplied";
            EXPECT_EQ(EndPlay("leveldiamond"), "6");
            EXPECT_EQ(EndPlay("continueTimes"), "1");
            EXPECT_EQ(EndPlay("duration"), "42");
            EXPECT_EQ(EndPlay("percentage"), "100%");
            EXPECT_EQ(EndPlay("deathType"), "none");
            EXPECT_EQ(EndPlay("behavior"), "none");
            // Both buttons are off as soon as the reward is paid, before the 1 s wait ends. That
            // is what keeps a second tap during the wait from paying again.
            EXPECT_FALSE(panel->ccgetfree_CustomButton->enabled());
            EXPECT_FALSE(panel->ccnothanks_CustomButton->enabled());
            Seconds(1.1);
            EXPECT_EQ(completed, std::vector<const void*>{panel});
            // Nothing more, however the buttons are tapped again.
            Tap(panel, "getfree");
            Tap(panel, "nothanks");
            Seconds(2.);
            EXPECT_EQ(GameManager::coin(), coin + c.coins * paid);
            EXPECT_EQ(completed.size(), 1u);
            engine.DestroyImmediate(panel->node());
            completed.clear();
            app->sent.clear();
        }
}

// The remote value is the inclusive top of the range and 2 is its bottom, so 4 can give 2, 3 or 4.
// A value of 0 or 1 lies below the bottom and is raised to 2 with a warning. With 40 panels a
// case, each value of the range is expected to turn up at least once, and the seed keeps that
// repeatable.
TEST_F(ResultPanelsTest, TheAdMultipleIsDrawnOnceWithinRangeAndNeverBelowTwo) {
    struct Case {
        int remote;
        std::set<int> drawn;
        bool warned;
    };
    for (const Case& c :
         {Case{1, {2}, true}, Case{0, {2}, true}, Case{2, {2}, false}, Case{4, {2, 3, 4}, false}}) {
        SCOPED_TRACE("remote " + std::to_string(c.remote));
        remote.ints["gameRewardGetfreeMultiple"] = c.remote;
        // Without this the 40 warnings of one case would be counted again in the next, and the
        // case that expects none would fail.
        log.Clear();
        std::set<int> seen;
        for (int i = 0; i < 40; ++i) {
            GameSceneResultPanel* panel = OpenCoins(0, 1);
            ASSERT_NE(panel, nullptr);
            seen.insert(panel->mMultiple);
            EXPECT_EQ(panel->ccmultiple_Text->text(), "x" + std::to_string(panel->mMultiple));
            engine.DestroyImmediate(panel->node());
        }
        EXPECT_EQ(seen, c.drawn);
        EXPECT_EQ(LogCount("gameRewardGetfreeMultiple"), c.warned ? 40u : 0u) << "once a panel";
    }
    // The shown multiple is the one paid.
    remote.ints["gameRewardGetfreeMultiple"] = 1;
    app->rewardedAnswer = AdAnswer::yes;
    GameSceneResultPanel* panel = OpenCoins(1, 0);
    const int coin = GameManager::coin();
    Seconds(1.);
    // The ad button can be tapped after 1 s, well before the no-thanks button has its full size.
    // The remote value of 1 is raised to 2, so second place pays 2 * 95 = 190.
    Tap(panel, "getfree");
    EXPECT_EQ(GameManager::coin(), coin + 2 * 95);
    EXPECT_EQ(Gains(), (std::vector<std::string>{"coin 190 normal_result_ad", "flag 1 complete_level"}));
}

TEST_F(ResultPanelsTest,
       TheNoThanksButtonGrowsInAfterHalfASecondALevelAtMostTwoAndTheGemResultAlwaysAfterTwo) {
    // The coin delay is 0.5 s for each finished level, capped at 2 s: 1 level gives 0.5 s, 4
    // levels give exactly 2 s, and 9 levels stay at 2 s instead of 4.5 s.
    struct Case {
        int playTimes;
        float coinsDelay;
    };
    engine.time().SetTimeScale(0.f);  // unscaled: the race may stand still behind the panel
    for (const Case& c : {Case{0, 0.f}, Case{1, 0.5f}, Case{4, 2.f}, Case{9, 2.f}}) {
        SCOPED_TRACE("levels finished " + std::to_string(c.playTimes));
        Playing(c.playTimes);
        GameSceneResultPanel* coins = OpenCoins(0, 0);
        GameSceneGemResultPanel* gems = OpenGems(LevelType::bonus, 3);
        ASSERT_NE(coins, nullptr);
        ASSERT_NE(gems, nullptr);
        EXPECT_EQ(coins->cctitle_Text->text(), GameManager::GetText("@13008", {c.playTimes + 1}));
        engine::Node* coinsButton = coins->ccnothanks_Text.node();
        engine::Node* gemsButton = gems->ccnothanks_Text.node();
        EXPECT_FALSE(coins->ccnothanksBg->activeSelf());
        EXPECT_FALSE(gems->ccnothanksBg->activeSelf());
        // Each button is 0 until its delay and whole 0.3 s after it.
        std::vector<float> at = {0.f, 1.95f, c.coinsDelay + 0.35f, 2.35f};
        if (c.coinsDelay > 0.f) at.push_back(c.coinsDelay - 0.05f);
        std::sort(at.begin(), at.end());
        float now = 0.f;
        for (float t : at) {
            Seconds(t - now);
            now = t;
            SCOPED_TRACE("at " + std::to_string(t) + " s");
            // Nothing is checked between the delay and 0.3 s after it, where the scale is still
            // moving. For a coin delay of 0 this means that the check at 0 s says nothing about
            // the coin button.
            for (auto [button, delay] : {std::pair{coinsButton, c.coinsDelay}, std::pair{gemsButton, 2.f}}) {
                if (t < delay) {
                    EXPECT_EQ(Scale(button), 0.f);
                }
                if (t >= delay + 0.3f) {
                    EXPECT_FLOAT_EQ(Scale(button), 1.f);
                }
            }
        }
        engine.DestroyImmediate(coins->node());
        engine.DestroyImmediate(gems->node());
    }
}

// --- Both panels: the wait, the interstitial, the held ad ---

struct Kind {
    // `what` also becomes part of the test's name, so it has to be unique and made of characters
    // that gtest allows there.
    const char* what;
    bool gems;
};

// gtest shows the case by its name, never by its bytes.
void PrintTo(const Kind& c, std::ostream* os) {
    *os << c.what;
}

// Runs the flow that both panels share once for each kind. Panels are handled as plain components,
// and the helpers choose balance, reward and cast by the kind.
class ResultPanelsEither : public ResultPanelsTest, public ::testing::WithParamInterface<Kind> {
protected:
    engine::Component* Open() {
        if (GetParam().gems) return OpenGems(LevelType::boss, 5);
        return OpenCoins(1, 0);
    }
    int Balance() const { return GetParam().gems ? GameManager::gem() : GameManager::coin(); }
    // Has to agree with Open(): 5 gems are passed there, and second place without kills is worth
    // 95 coins.
    int Plain() const { return GetParam().gems ? 5 : 95; }
    int Multiple(engine::Component* p) const {
        if (GetParam().gems) return static_cast<GameSceneGemResultPanel*>(p)->mMultiple;
        return static_cast<GameSceneResultPanel*>(p)->mMultiple;
    }
    const char* RewardedPlacement() const {
        return GetParam().gems ? "rewarded reward_game_bonus_result_getfree"
                               : "rewarded reward_game_result_getfree";
    }
    size_t Requests() const {
        size_t n = 0;
        for (const auto& c : calls)
            n += c.rfind("rewarded ", 0) == 0;
        return n;
    }
};

TEST_P(ResultPanelsEither, OneSecondOfGameTimeThenTheInterstitialThenTheCallbackOnce) {
    struct Case {
        const char* what;
        bool interstitial;  // one may play (else the callback comes at once)
    };
    for (const Case& c : {Case{"after the interstitial", true}, Case{"none may play", false}}) {
        SCOPED_TRACE(c.what);
        app->interstitialAvailable = c.interstitial;
        app->interstitialAnswer = AdAnswer::held;
        engine.time().SetTimeScale(0.f);
        engine::Component* panel = Open();
        ASSERT_NE(panel, nullptr);
        // The tap works although the time scale is 0, because the button grows in on unscaled
        // time. Only the wait that follows it uses the game's time.
        NoThanks(panel);
        Seconds(5.);
        EXPECT_EQ(app->interstitialRequests, 0) << "the wait stands still with the game's time";
        EXPECT_TRUE(completed.empty());
        engine.time().SetTimeScale(1.f);
        // The 0.9 s and the 0.2 s after it bracket the wait: no request yet at 0.9 s of game time,
        // and it is over at 1.1 s.
        Seconds(0.9);
        EXPECT_EQ(app->interstitialRequests, 0);
        Seconds(0.2);
        if (c.interstitial) {
            EXPECT_EQ(app->interstitialRequests, 1);
            EXPECT_TRUE(completed.empty()) << "not before the interstitial ends";
            ASSERT_TRUE(app->CloseInterstitial());
        } else {
            EXPECT_EQ(app->interstitialRequests, 0);
        }
        EXPECT_EQ(completed, std::vector<const void*>{panel});
        EXPECT_EQ(!app->Events("gt_ad_show").empty(), c.interstitial);
        Seconds(3.);
        EXPECT_EQ(completed.size(), 1u);
        engine.DestroyImmediate(panel->node());
        completed.clear();
        app->interstitialRequests = 0;
        app->sent.clear();
    }
}

TEST_P(ResultPanelsEither, WhileTheAdIsHeldNoTapCountsAndItsSuccessPaysTheMultipleOnce) {
    app->rewardedAnswer = AdAnswer::held;
    engine::Component* panel = Open();
    ASSERT_NE(panel, nullptr);
    const int before = Balance();
    // Read while the panel is new; the payment is later compared with this value, which ties it to
    // the multiple the player was shown.
    const int m = Multiple(panel);
    Seconds(2.4);
    Tap(panel, "getfree");
    EXPECT_EQ(Requests(), 1u);
    Tap(panel, "getfree");
    Tap(panel, "nothanks");
    EXPECT_EQ(Requests(), 1u) << "one ad at a time";
    EXPECT_EQ(Balance(), before) << "the held ad's no-thanks tap takes nothing";
    EXPECT_TRUE(app->Events("gt_end_play").empty());
    // The answer pays within this call: the balance is checked on the next line without a frame in
    // between. Only the completion needs the wait after it.
    ASSERT_TRUE(app->AnswerReward(true));
    EXPECT_EQ(Balance(), before + Plain() * m);
    Seconds(1.2);
    EXPECT_EQ(completed, std::vector<const void*>{panel});
    EXPECT_EQ(app->Events("gt_end_play").size(), 1u);
    EXPECT_EQ(app->Events("gt_end_play")[0]->Param("multipleCoin"), std::to_string(m));
    Seconds(2.);
    EXPECT_EQ(completed.size(), 1u) << "one completion: the race completes its level once";
}

TEST_P(ResultPanelsEither, ARefusedAdPaysNothingAndLeavesBothButtons) {
    app->rewardedAnswer = AdAnswer::no;
    engine::Component* panel = Open();
    ASSERT_NE(panel, nullptr);
    const int before = Balance();
    Seconds(2.4);
    Tap(panel, "getfree");
    EXPECT_EQ(Requests(), 1u);
    EXPECT_EQ(Balance(), before);
    // Longer than the 1 s wait before a completion, so a finish wrongly started by the refusal
    // would show up here.
    Seconds(2.);
    EXPECT_TRUE(completed.empty());
    app->rewardedAnswer = AdAnswer::yes;
    Tap(panel, "getfree");
    EXPECT_EQ(Requests(), 2u) << "offered again";
    EXPECT_EQ(Balance(), before + Plain() * Multiple(panel));
}

TEST_P(ResultPanelsEither, WithoutALayoutParentThePlainRewardIsStillPaidAndTheRaceGoesOn) {
    // With no parent there is no panel to tap, so Create itself pays the plain reward, before any
    // frame runs: 4 gems, or 95 coins for second place. The completion still comes only after the
    // wait, and the level is still reported once.
    const int before = Balance();
    if (GetParam().gems)
        GameSceneGemResultPanel::Create(nullptr, Level(LevelType::bonus), 0, 10.f, 4,
                                        [this](GameSceneGemResultPanel* p) { completed.push_back(p); });
    else
        GameSceneResultPanel::Create(nullptr, 10.f, 0, 0, 1, 0,
                                     [this](GameSceneResultPanel* p) { completed.push_back(p); });
    EXPECT_EQ(Balance(), before + (GetParam().gems ? 4 : 95));
    EXPECT_EQ(LogCount("without the offer"), 1u);
    Seconds(1.2);
    EXPECT_EQ(completed.size(), 1u);
    EXPECT_EQ(app->Events("gt_end_play").size(), 1u);
}

TEST_P(ResultPanelsEither, TheNativeCardLiftsThePanelAndPutsBothButtonsBelowItFromTheirLaidOutPlaces) {
    std::vector<engine::Vec2> natural, carded;
    // The same panel is measured first without and then with the card. The checks look at the
    // shift between the two, so the layout may change without new numbers here. Larger y is higher
    // on the screen: the panel part goes up by 200 and both buttons go down by 400.
    for (bool card : {false, true}) {
        app->nativeReady = card;
        engine::Component* panel = Open();
        ASSERT_NE(panel, nullptr);
        EXPECT_EQ(app->nativeShown, card ? 1 : 0);
        Seconds(2.4);
        // The places are taken after the entrance and the growth are over, as a position read
        // during an animation would not be comparable between the two runs.
        for (const char* name : {"part1", "getfree", "nothanks"})
            (card ? carded : natural)
                .push_back(testsupport::ScreenCenter(engine, testsupport::FindNamed(panel->node(), name)));
        engine.DestroyImmediate(panel->node());
    }
    ASSERT_EQ(carded.size(), 3u);
    EXPECT_NEAR(carded[0].y, natural[0].y + 200.f, 0.5f);
    EXPECT_NEAR(carded[1].y, natural[1].y - 400.f, 0.5f);
    EXPECT_NEAR(carded[2].y, natural[2].y - 400.f, 0.5f);
    EXPECT_GT(carded[2].y, 20.f) << "still on the screen";
    EXPECT_GT(carded[1].y, carded[2].y + 60.f) << "the ad button above the no-thanks link";
}

INSTANTIATE_TEST_SUITE_P(Both, ResultPanelsEither,
                         ::testing::Values(Kind{"coins", false}, Kind{"gems", true}),
                         [](const ::testing::TestParamInfo<Kind>& info) {
                             return std::string(info.param.what);
                         });

// --- The gem result ---

TEST_F(ResultPanelsTest, TheGemResultPaysTheRemoteMultipleTitledAndLabelledByLevelType) {
    struct Case {
        const char* what;
        LevelType type;
        int remote;  // -1000: none set (default 2)
        int gems;
        bool ad;
        int paid;
        const char* label;
        const char* title;
    };
    // The label follows the multiple and not the button: an ad with multiple 1 is reported as
    // plain "boss_result", while an ad with multiple 2 on 0 gems still has the "_ad" ending.
    const Case cases[] = {
        {"bonus, default, ad", LevelType::bonus, -1000, 7, true, 14, "bonus_result_ad", "@19002"},
        {"bonus, default, no thanks", LevelType::bonus, -1000, 7, false, 7, "bonus_result", "@19002"},
        {"boss, remote 4, ad", LevelType::boss, 4, 5, true, 20, "boss_result_ad", "@20003"},
        {"boss, remote 1, ad", LevelType::boss, 1, 5, true, 5, "boss_result", "@20003"},
        {"boss, remote 0 counts as 1", LevelType::boss, 0, 5, true, 5, "boss_result", "@20003"},
        {"bonus, remote -3 counts as 1", LevelType::bonus, -3, 5, true, 5, "bonus_result", "@19002"},
        {"no gems, ad", LevelType::bonus, -1000, 0, true, 0, "bonus_result_ad", "@19002"},
        {"no gems, no thanks", LevelType::boss, -1000, 0, false, 0, "boss_result", "@20003"},
    };
    app->rewardedAnswer = AdAnswer::yes;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The key is removed and not set to 0, since 0 is a value of its own that counts as 1.
        // Only a missing key gives the default of 2.
        remote.ints.erase("getfreeGemRewardMultiple");
        if (c.remote != -1000) remote.ints["getfreeGemRewardMultiple"] = c.remote;
        const int gem = GameManager::gem(), coin = GameManager::coin(), flag = GameManager::flag();
        GameSceneGemResultPanel* panel = OpenGems(c.type, c.gems);
        ASSERT_NE(panel, nullptr);
        // The gem multiple is taken as it is, without a draw, and its floor is 1. The coin
        // result's floor is 2. So -3 gives 1 here and 5 gems pay 5.
        const int m = c.remote == -1000 ? 2 : std::max(c.remote, 1);
        EXPECT_EQ(panel->mMultiple, m);
        EXPECT_EQ(panel->cctitle_Text->text(), GameManager::GetText(c.title));
        EXPECT_EQ(panel->ccgemCount_Text->text(), std::to_string(c.gems));
        EXPECT_EQ(panel->ccgetfreeCount_Text->text(), std::to_string(c.gems * m));
        EXPECT_EQ(panel->ccmultiple_Text->text(), "x" + std::to_string(m));
        Seconds(2.4);
        Tap(panel, c.ad ? "getfree" : "nothanks");
        EXPECT_EQ(GameManager::gem(), gem + c.paid);
        EXPECT_EQ(GameManager::coin(), coin);
        EXPECT_EQ(GameManager::flag(), flag) << "no flag for a gem level";
        EXPECT_EQ(Gains(), std::vector<std::string>{"diamond " + std::to_string(c.paid) + " " + c.label});
        EXPECT_EQ(EndPlay("result"), "success");
        EXPECT_EQ(EndPlay("kill_num"), "0");
        // The gem panel is opened without a rank or a kill count, and these two fields are the
        // same in each case, whatever the level type.
        EXPECT_EQ(EndPlay("rank"), "2");
        EXPECT_EQ(EndPlay("leveldiamond"), std::to_string(c.gems));
        EXPECT_EQ(EndPlay("multipleCoin"), std::to_string(c.ad ? m : 1));
        EXPECT_EQ(EndPlay("levelEndCoin"), "0");
        EXPECT_EQ(EndPlay("continueTimes"), "2");
        EXPECT_EQ(EndPlay("duration"), "31");
        EXPECT_EQ(EndPlay("percentage"), "100%");
        Seconds(1.2);
        EXPECT_EQ(completed, std::vector<const void*>{panel});
        engine.DestroyImmediate(panel->node());
        completed.clear();
        app->sent.clear();
    }
}

TEST_F(ResultPanelsTest, AHugeRemoteMultipleFillsTheBalanceInsteadOfWrappingIt) {
    struct Case {
        const char* what;
        const char* key;
        bool gems;
    };
    const Case cases[] = {
        {"coin result", "gameRewardGetfreeMultiple", false},
        {"gem result", "getfreeGemRewardMultiple", true},
    };
    app->rewardedAnswer = AdAnswer::yes;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // As an int, 7 * INT_MAX overflows, and so does adding 1 to INT_MAX for an exclusive upper
        // end of the draw. The first would spoil the payment and the second the range.
        remote.ints[c.key] = INT_MAX;
        // Both balances are reset for each case, because the case before leaves one of them at
        // INT_MAX. The 100 also shows afterwards that the other currency was not touched.
        GameManager::SetCoin(100);
        GameManager::SetGem(100);
        // The casts give both branches one type; the conditional operator cannot combine two
        // unrelated pointer types.
        engine::Component* panel = c.gems ? static_cast<engine::Component*>(OpenGems(LevelType::bonus, 7))
                                          : static_cast<engine::Component*>(OpenCoins(1, 0));
        ASSERT_NE(panel, nullptr);
        const int m = c.gems ? static_cast<GameSceneGemResultPanel*>(panel)->mMultiple
                             : static_cast<GameSceneResultPanel*>(panel)->mMultiple;
        EXPECT_GE(m, 2) << "drawn within range";
        Seconds(2.4);
        Tap(panel, "getfree");
        // The gem multiple is INT_MAX itself, but the coin multiple is drawn. With 95 coins on top
        // of 100 the balance is full only from a multiple of 22605090 upwards, so a lower draw
        // would fail here. The fixed seed decides which value comes, so a change in the number or
        // order of draws can matter.
        EXPECT_EQ(c.gems ? GameManager::gem() : GameManager::coin(), INT_MAX);
        EXPECT_EQ(c.gems ? GameManager::coin() : GameManager::gem(), 100);
        Seconds(1.2);
        engine.DestroyImmediate(panel->node());
        remote.ints.erase(c.key);
        completed.clear();
        app->sent.clear();
    }
}

}  // namespace
