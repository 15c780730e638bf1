// The New-Year lottery and the challenge's revive offer and result, opened by the race scene's own flows
// (a won New-Year race, won challenge stages, a death in a challenge) and tapped through the UI input.
// Ads answer as each case scripts them; counts, attempts, the run, the selection and the balances are
// read back from the store file once the run is over.
#include <gtest/gtest.h>

#include <cmath>

#include <string>
#include <vector>

#include "data/state/challenge_manager.h"
#include "data/state/game_manager.h"
#include "data/state/shop_manager.h"
#include "data/tables/main_template.h"
#include "data/tables/motorcycle_template.h"
#include "data/tables/newyear_lottery_reward_template.h"
#include "data/tables/newyear_lottery_template.h"
#include "data/tables/string_template.h"
#include "engine/core/node.h"
#include "engine/core/random.h"
#include "engine/resources/texture.h"
#include "engine/services/key_value_store.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "race/game_scene.h"
#include "results/game_scene_challenge_continue_panel.h"
#include "results/game_scene_challenge_result_panel.h"
#include "results/game_scene_lottery_result_panel.h"
#include "support/race_scene_fixture.h"
#include "support/ui_tap.h"
#include "ui/tips.h"

using testsupport::AdAnswer;

namespace racetest {
namespace {

using Mode = GameScene::SceneMode;
using State = GameSceneLotteryResultPanel::State;

// The key is looked up in motorcycleDic and, behind "motor", in the store, so it has to name the
// same vehicle as the lottery row's motor; otherwise the ownership checks look at another vehicle
// than the one granted.
constexpr const char* kPrizeVehicle = "1007";

// The rule is a static function of the count, the cycle and the draw, so it is checked without an
// engine or a scene.
TEST(LotteryRule, TheBigPrizeChanceForACycleOfTen) {
    // The comparison is strict. In the last step of a cycle p is 1, and 1000000 is above 999999,
    // so that draw still wins; with n = 0 the product is 0.0001, which beats 0 but not 1.
    struct Case {
        int n, lotteryTimes, draw;
        bool big;
    };
    // p = ((n mod L) + 1) / L; won when p^10 x 1000000 > draw.
    for (const Case& c :
         {Case{0, 10, 0, true},                                   // one in a million: only the lowest draw
          Case{0, 10, 1, false}, Case{10, 10, 0, true},           // the next cycle starts over
          Case{10, 10, 1, false}, Case{8, 10, 348678, true},      // 0.9^10 = 34.87 %
          Case{8, 10, 348679, false}, Case{9, 10, 999999, true},  // the last draw of a cycle is certain
          Case{19, 10, 999999, true}, Case{1, 10, 1, false},      // 0.2^10 x 10^6 = 0.1
          Case{5, 0, 999999, true},  // a cycle of 0 counts as 1: certain, no division by zero
          Case{5, -3, 999999, true}}) {
        SCOPED_TRACE("n " + std::to_string(c.n) + " L " + std::to_string(c.lotteryTimes) + " draw " +
                     std::to_string(c.draw));
        // With n = 8 and L = 10, p is 0.9 and 0.9^10 x 1000000 is 348678.44: draw 348678 wins and
        // 348679 loses, which pins the limit from both sides.
        EXPECT_EQ(GameSceneLotteryResultPanel::IsBigPrize(c.n, c.lotteryTimes, c.draw), c.big);
    }
}

// The helpers put the saved state in place first, then enter the race mode, then let the scene's
// own flow open the panel. Those that can fail return null or false, so that the calling test
// stops at its ASSERT.
class ChallengeLotteryTest : public PanelSceneTest {
protected:
    // The race of that mode won through the scene's finish; the panel its result flow opens.
    template <class T>
    T* Win(GameScene* scene) {
        scene->OnGameCompleted();
        // The result flow opens the panel some frames after the finish, so the frames are pumped
        // until it is found; null tells the caller that it never came.
        if (!Pump([&] { return Opened<T>() != nullptr; }, 5)) return nullptr;
        Unscaled(1.);  // the entrance
        return Opened<T>();
    }
    // Works as Win does, but by a failed race: the revive offer is awaited, given time for its
    // entrance and then looked up again.
    GameSceneChallengeContinuePanel* Die(GameScene* scene) {
        scene->record().mDefeatPlayerCount = 2;
        scene->TriggerFailed("AI");
        if (!Pump([&] { return Opened<GameSceneChallengeContinuePanel>() != nullptr; }, 5)) return nullptr;
        Unscaled(1.);
        return Opened<GameSceneChallengeContinuePanel>();
    }
    // A challenge run started and entered at that level index with that many revives.
    GameScene* ChallengeAt(int levelIndex, int revives = 3) {
        if (!ReachMode(Mode::normal)) return nullptr;
        ChallengeManager* run = ChallengeManager::instance();
        // The index and the revives are written after Start, so that nothing Start sets replaces
        // them, and before EnterMode, so that the scene loads with them. The index counts from 0:
        // index 5 is stage 6.
        run->Start();
        run->SetLevelIndex(levelIndex);
        run->SetRemainingTimes(revives);
        return EnterMode(Mode::challenge);
    }
    GameScene* NewyearAt(int lotteryTimes, const std::string& appTag = "en_gp") {
        if (!Reach(appTag)) return nullptr;
        // The count has to stand before the scene and its panel open. With a cycle of 10, a count
        // of 9 or 19 makes the next box a certain big prize, while 0 leaves it one chance in a
        // million.
        GameManager::SetNewyearLotteryTimes(lotteryTimes);
        return EnterMode(Mode::newyear);
    }
    // Index 0 is the earliest event of that name, not the latest. An index past the end gives a
    // "(no ...)" text, so a missing event fails the comparison with a readable message.
    std::string Param(const char* event, const char* key, size_t index = 0) const {
        const auto found = bridge->Events(event);
        return index < found.size() ? found[index]->Param(key) : "(no " + std::string(event) + ")";
    }
    // Waits for the next "GameScene" after the interstitial closes (or at once with none asked).
    bool ReloadedAfter(bool interstitial) {
        // The counter is read before the interstitial closes, since closing may start the load at
        // once. A load finished before this call is not noticed, so call it straight after the tap
        // that leaves the scene.
        const int loads = gameSceneLoads;
        if (interstitial && !bridge->CloseInterstitial()) return false;
        return Pump([&] { return gameSceneLoads > loads && InGameScene(); });
    }
    // A null node counts as hidden, and so does an active one under an inactive parent. Checks of
    // a box's own two faces use activeSelf instead.
    static bool Shown(engine::Node* n) { return n && n->activeInHierarchy(); }
    // A missing image or sprite becomes "(none)", so a comparison fails with that word instead of
    // reading through null.
    static std::string SpriteOf(engine::Image* image) {
        return image && image->sprite() ? image->sprite()->name() : std::string("(none)");
    }
    static engine::Node* Part(engine::Node* cell, const char* name) {
        return testsupport::FindNamed(cell, name);
    }
    // The cell must have a "count" part with a Text on it; nothing here checks for null.
    static std::string CountText(engine::Node* cell) {
        return Part(cell, "count")->GetComponent<engine::Text>()->text();
    }
    static std::string IconSprite(engine::Node* cell) {
        return SpriteOf(Part(cell, "icon")->GetComponent<engine::Image>());
    }
    // The box is tapped through the UI input and not by calling the panel, so whatever blocks
    // input counts too. An index out of range throws from at().
    void TapCell(GameSceneLotteryResultPanel* panel, size_t index) {
        testsupport::TapNode(*engine, panel->cells().at(index));
    }
    static ShopDataMotorcycle* PrizeVehicle() {
        return ShopManager::Instance()->motorcycleDic.at(kPrizeVehicle);
    }
    // This is the live row of the loaded config, not a copy: a test that changes it has to put the
    // old values back.
    static NewyearLotteryTemplate* Lottery() { return GameManager::config->newyearLottery; }
    // Every error line of the run.
    std::string OtherErrors() const {
        // The messages are joined into one string, so a comparison with "" prints the offending
        // lines when it fails.
        std::string all;
        for (const auto& r : log.records())
            if (r.level >= engine::LogLevel::Error) all += r.message + "\n";
        return all;
    }
    // After ReopenStore: the next case starts the game again on the same data folder.
    void NextRun(std::unique_ptr<engine::KeyValueStore>& store) {
        // The reopened store is let go before the next game opens the same data. Clearing the log
        // keeps this case's lines out of the next case's OtherErrors and LogCount.
        store.reset();
        ResetSceneStatics();
        log.Clear();
    }
};

// --- The lottery ---

TEST_F(ChallengeLotteryTest, TheBigPrizeNotOwnedIsGrantedSelectedAndTheCountStartsOver) {
    // (9 mod 10 + 1) / 10 = 1, so the first box is the big prize whatever the draw.
    GameScene* scene = NewyearAt(9);
    ASSERT_NE(scene, nullptr);
    // An owned vehicle would be paid in gems instead, which is the next test's case.
    ASSERT_FALSE(PrizeVehicle()->getted);
    const int64_t attempts = GameManager::newyearRemainChallengeTimes();
    // With two or more attempts left, a double spend shows up as attempts - 2 rather than running
    // into zero.
    ASSERT_GE(attempts, 2);
    auto* panel = Win<GameSceneLotteryResultPanel>(scene);
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(Param("gt_newyear_end", "behavior"), "result");
    EXPECT_EQ(SpriteOf(panel->ccrewardIcon_Image.get()), Lottery()->motor->icon)
        << "the vehicle is the prize";
    EXPECT_EQ(panel->ccprobabilityTips_Text->text(), GameManager::GetText("@29015", {9, 10}));
    EXPECT_TRUE(Shown(panel->cclotteryTips_Text.node()));
    EXPECT_FALSE(Shown(panel->ccnothanks_Text.node()));
    EXPECT_FALSE(Shown(panel->ccrewardGetted.get()));
    // Taken before the draw, to show below that a granted vehicle pays no gems as well.
    const int gems = GameManager::gem();

    TapCell(panel, 4);
    engine::Node* cell = panel->cells()[4];
    // Child 0 is the closed face of the box and child 1 the opened one; opening swaps which of
    // them is active.
    EXPECT_FALSE(cell->child(0)->activeSelf());
    EXPECT_TRUE(cell->child(1)->activeSelf());
    EXPECT_EQ(IconSprite(cell), Lottery()->motor->icon);
    // A vehicle has no amount to show, so the count is switched off; gems and coins show "+n".
    EXPECT_FALSE(Part(cell, "count")->activeSelf());
    EXPECT_TRUE(PrizeVehicle()->getted);
    EXPECT_EQ(ShopManager::Instance()->selectedMotorcycle(), PrizeVehicle());
    EXPECT_EQ(GameManager::gem(), gems);
    // The big prize goes straight to playing again, with no offer of an extra box in between.
    EXPECT_EQ(panel->state(), State::tryPlayAgain);
    EXPECT_TRUE(Shown(panel->ccrewardGetted.get()));
    EXPECT_FALSE(Shown(panel->ccbigReward.get()));
    EXPECT_EQ(panel->ccprobabilityTips_Text->text(), GameManager::GetText("@29017"));
    EXPECT_EQ(Param("gt_newyear_reward", "newyear_rewardType"), "bigreward");
    EXPECT_EQ(Param("gt_newyear_reward", "newyear_rewardid"), "none");
    // The draw has already set the stored count to 0, yet the event carries 9, the count from
    // before it.
    EXPECT_EQ(Param("gt_newyear_reward", "newyear_lev"), "9");

    // Playing again is free while attempts remain; a second tap spends nothing more.
    EXPECT_TRUE(Shown(panel->ccchallenge_CustomButton.node()));
    EXPECT_FALSE(Shown(panel->ccgetfreeTryAgain_CustomButton.node()));
    EXPECT_EQ(panel->ccchallengeText_Text->text(), GameManager::GetText("@29014", {attempts, 3}));
    // Read before the first tap, because that tap may already start the load.
    const int loads = gameSceneLoads;
    TapPanel("challenge");
    // The handler is called directly as well: a tap may be stopped by the input, and this shows
    // that the panel itself refuses the repeat.
    panel->OnClickPlayAgain();
    TapPanel("challenge");
    EXPECT_EQ(GameManager::newyearRemainChallengeTimes(), attempts - 1);
    ASSERT_TRUE(Pump([&] { return gameSceneLoads > loads && InGameScene(); }));
    EXPECT_EQ(GameScene::sceneMode, Mode::newyear);
    EXPECT_EQ(bridge->interstitialRequests, 0);

    EXPECT_EQ(OtherErrors(), "");
    // The value is taken while the game still runs, since ReopenStore ends the run; afterwards the
    // file has to hold the same time as text.
    const int64_t clock = GameManager::store().GetTime("newyearChallengeTime", 0);
    auto store = ReopenStore();
    // The default of -1 tells a stored 0 from an entry that was never written.
    EXPECT_EQ(store->GetInt("newyear_lottery_times", -1), 0);
    EXPECT_EQ(store->GetInt(std::string("motor") + kPrizeVehicle, 0), 1);
    EXPECT_EQ(store->GetString("selected_motorcycle_key"), kPrizeVehicle);
    EXPECT_EQ(store->GetString("newyearChallengeTime"), std::to_string(clock))
        << "the attempt spent is saved";
    // Gems that never changed may have no entry, so the old balance is the default; a wrong
    // payment would still show.
    EXPECT_EQ(store->GetInt("gem", gems), gems);
}

TEST_F(ChallengeLotteryTest, TheBigPrizeOfAnOwnedVehicleIsGems) {
    // 19 mod 10 is 9, so a count in the second cycle is as certain to win as 9 is.
    GameScene* scene = NewyearAt(19);
    ASSERT_NE(scene, nullptr);
    // The vehicle has to be owned before the panel opens, because the preview already chooses
    // between vehicle and gems.
    PrizeVehicle()->Get("gem");
    // Read after the vehicle is obtained, so that the difference below is the lottery's payment
    // alone.
    const int gems = GameManager::gem();
    auto* panel = Win<GameSceneLotteryResultPanel>(scene);
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(SpriteOf(panel->ccrewardIcon_Image.get()), "newyear_diamondbox")
        << "the preview shows the gems";
    TapCell(panel, 0);
    engine::Node* cell = panel->cells()[0];
    EXPECT_EQ(IconSprite(cell), "newyear_diamondbox");
    EXPECT_EQ(CountText(cell), "+300");
    EXPECT_EQ(GameManager::gem(), gems + Lottery()->gemReward);
    // The cycle starts over after a big prize paid in gems too, not just after a vehicle.
    EXPECT_EQ(GameManager::newyearLotteryTimes(), 0);
    EXPECT_EQ(panel->state(), State::tryPlayAgain);

    // No thanks goes home after one interstitial, however often it is tapped.
    TapPanel("nothanks");
    panel->OnClickNothanks();
    EXPECT_EQ(bridge->interstitialRequests, 1);
    EXPECT_EQ(Param("gt_ad_show", "ad_position"), "inter_newyear_end");
    // The scene loads once the interstitial is closed, so the test has to close it; with none
    // open, ReloadedAfter returns false.
    ASSERT_TRUE(ReloadedAfter(true));
    EXPECT_EQ(GameScene::sceneMode, Mode::normal);
    auto store = ReopenStore();
    EXPECT_EQ(store->GetInt("gem", -1), gems + 300);
    EXPECT_EQ(store->GetInt("newyear_lottery_times", -1), 0);
}

// Mended: two answers to the extra-box ad, or a second tap while it played, opened a third box.
TEST_F(ChallengeLotteryTest, ASmallPrizeThenOneExtraBoxForAnAdThenPlayAgain) {
    GameScene* scene = NewyearAt(0);
    ASSERT_NE(scene, nullptr);
    // Seeded after the scene has loaded, so that draws made while loading do not shift the
    // sequence. At counts 0 and 1 just the draw 0 would win the big prize, so the seed keeps both
    // boxes small.
    engine::GlobalRandom().Seed(43);
    auto* panel = Win<GameSceneLotteryResultPanel>(scene);
    ASSERT_NE(panel, nullptr);
    // The running balances are what the test expects: expectSmallPrize adds the row's count to one
    // of them, so it must be called exactly once after each box opened.
    int coins = GameManager::coin(), gems = GameManager::gem();
    const int startCoins = coins, startGems = gems;

    // Every small prize is one of the table's rows, paid in its currency and shown with its icon.
    auto expectSmallPrize = [&](engine::Node* cell) {
        // The newest event tells which row was drawn, so the check holds for whichever row comes
        // up. An ASSERT in here leaves the lambda and not the test.
        const auto* sent = bridge->Events("gt_newyear_reward").back();
        ASSERT_EQ(sent->Param("newyear_rewardType"), "smallreward");
        const auto* row = NewyearLotteryRewardTemplate::Tem(sent->Param("newyear_rewardid"));
        ASSERT_NE(row, nullptr);
        const bool gem = row->type == NewyearRewardType::gem;
        EXPECT_EQ(CountText(cell), "+" + std::to_string(row->count));
        EXPECT_EQ(IconSprite(cell), gem ? "game_diamond1" : "game_coin1");
        (gem ? gems : coins) += row->count;
        // Both balances are compared, so a prize paid in the wrong currency fails on two sides.
        EXPECT_EQ(GameManager::coin(), coins);
        EXPECT_EQ(GameManager::gem(), gems);
    };
    TapCell(panel, 2);
    expectSmallPrize(panel->cells()[2]);
    EXPECT_EQ(GameManager::newyearLotteryTimes(), 1);
    // The meter moves on with the draw: the count went from 0 to 1, so it shows 1 of 10.
    EXPECT_EQ(panel->ccprobabilityTips_Text->text(), GameManager::GetText("@29015", {1, 10}));
    EXPECT_EQ(panel->state(), State::tryLotteryAgain);
    EXPECT_TRUE(Shown(panel->ccgetfreeLottery_CustomButton.node()));
    EXPECT_TRUE(Shown(panel->ccnothanks_Text.node()));

    // Another box is refused until the ad is watched.
    TapCell(panel, 5);
    // The closed face is still active, so the refused tap opened nothing.
    EXPECT_TRUE(panel->cells()[5]->child(0)->activeSelf());
    ASSERT_NE(Tips::sLastTips.get(), nullptr);
    EXPECT_EQ(Tips::sLastTips->ccText_Text->text(), GameManager::GetText("@29016"));
    EXPECT_EQ(GameManager::newyearLotteryTimes(), 1);

    TapPanel("getfreeLottery");
    TapPanel("getfreeLottery");
    panel->OnClickLotteryAgain();
    EXPECT_EQ(bridge->rewardedRequests, 1) << "one ad at a time";
    // Declining is refused while the answer is pending; otherwise the scene could be left with a
    // reward still to come.
    TapPanel("nothanks");
    EXPECT_EQ(bridge->interstitialRequests, 0) << "no way out while the ad plays";
    // AnswerReward returns whether a request was waiting. The second call below returns false,
    // which shows that the extra taps queued no other request.
    ASSERT_TRUE(bridge->AnswerReward(true));
    EXPECT_EQ(panel->state(), State::lottery);
    EXPECT_EQ(panel->lotteryAddTimes(), 1);
    ASSERT_FALSE(bridge->AnswerReward(true)) << "nothing else pending";

    // The extra box may be the one opened before: its content is replaced.
    TapCell(panel, 2);
    expectSmallPrize(panel->cells()[2]);
    EXPECT_EQ(GameManager::newyearLotteryTimes(), 2);
    EXPECT_EQ(Param("gt_newyear_reward", "newyear_lev", 1), "0") << "the count when the panel opened";
    EXPECT_EQ(panel->state(), State::tryPlayAgain) << "one extra box per panel";
    EXPECT_FALSE(Shown(panel->ccgetfreeLottery_CustomButton.node()));
    // With the extra box used up, even a direct call asks for no further ad: the total stays at 1.
    panel->OnClickLotteryAgain();
    EXPECT_EQ(bridge->rewardedRequests, 1);
    TapCell(panel, 7);
    EXPECT_EQ(GameManager::newyearLotteryTimes(), 2) << "no third box";

    // At least one attempt is needed for the free "challenge" button; with none left the ad button
    // takes its place.
    const int64_t attempts = GameManager::newyearRemainChallengeTimes();
    ASSERT_GE(attempts, 1);
    TapPanel("challenge");
    EXPECT_EQ(GameManager::newyearRemainChallengeTimes(), attempts - 1);
    ASSERT_TRUE(ReloadedAfter(false));
    EXPECT_EQ(GameScene::sceneMode, Mode::newyear);
    // The balances have to have moved at all; rows with a count of 0 would pass the checks above
    // without proving a payment.
    EXPECT_NE(coins + gems, startCoins + startGems);
    auto store = ReopenStore();
    EXPECT_EQ(store->GetInt("newyear_lottery_times", -1), 2);
    // A balance never changed has no entry and reads as the starting one.
    EXPECT_EQ(store->GetInt("coin", startCoins), coins);
    EXPECT_EQ(store->GetInt("gem", startGems), gems);
}

// Mended: the glow behind the big prize stood still.
TEST_F(ChallengeLotteryTest, TheGlowBehindTheBigPrizeTurnsOnUnscaledTime) {
    GameScene* scene = NewyearAt(0);
    ASSERT_NE(scene, nullptr);
    auto* panel = Win<GameSceneLotteryResultPanel>(scene);
    ASSERT_NE(panel, nullptr);
    engine::Node* light = testsupport::FindNamed(panel->node(), "light");
    ASSERT_NE(light, nullptr);
    engine->time().SetTimeScale(0.f);  // it turns even with the world stopped
    const float z0 = light->transform().localEulerAngles().z;
    Unscaled(1.);
    // The angle falls as the light turns. fmod keeps the sign of its first operand, so 720 is
    // added to keep it positive: from 10 to 334 degrees gives 10 - 334 + 720 = 396, and 396 mod
    // 360 = 36.
    const float turned = std::fmod(z0 - light->transform().localEulerAngles().z + 720.f, 360.f);
    // 360 degrees in 10 s are 36 in the one second waited; the 3 degrees of slack allow about 0.08
    // s of frame rounding.
    EXPECT_NEAR(turned, 36.f, 3.f) << "a turn every 10 s";
}

// Mended: the lottery shows no native card, yet going away it hid one, which shows the banner again and
// spends a unit of the day's banner quota.
TEST_F(ChallengeLotteryTest, TheLotteryAsksForNoNativeCardSoItsGoingHidesNoneNorSpendsABanner) {
    GameScene* scene = NewyearAt(0);
    ASSERT_NE(scene, nullptr);
    // A card is made available, so that an unchanged count means that the panel did not ask, not
    // that there was nothing to show.
    bridge->nativeReady = true;
    const int shown = bridge->nativeShown;
    auto* panel = Win<GameSceneLotteryResultPanel>(scene);
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(bridge->nativeShown, shown);
    GameManager::AdsControlInformation* banner = GameManager::AdsCI(eAdsTag::banner_game);
    ASSERT_NE(banner, nullptr);
    const int quota = banner->dayRemainTimes();
    // With a quota of 0 there would be nothing to spend and the last check would prove nothing.
    ASSERT_GT(quota, 0);
    // Read with the panel already open, so that just its going away is measured.
    const int hidden = bridge->nativeHidden;
    // Destroyed at once and not at the end of a frame, so that the panel's clean-up has run before
    // the counts are compared.
    engine->DestroyImmediate(panel->node());
    EXPECT_EQ(bridge->nativeHidden, hidden);
    EXPECT_EQ(banner->dayRemainTimes(), quota);
}

// Mended: a second tap or a late second answer spent another attempt.
TEST_F(ChallengeLotteryTest, WithNoAttemptsLeftPlayingAgainTakesAnAdAndSpendsOneOfTheRefill) {
    // A count of 9 makes the box a big prize, which leads straight to State::tryPlayAgain without
    // the extra-box ad, so the rewarded requests counted below all belong to playing again.
    GameScene* scene = NewyearAt(9);
    ASSERT_NE(scene, nullptr);
    // The attempts are used up before the panel opens, since it writes its button text while
    // opening.
    while (GameManager::newyearRemainChallengeTimes() > 0)
        GameManager::UseChallenge();
    auto* panel = Win<GameSceneLotteryResultPanel>(scene);
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->ccgetfreeTryAgainText_Text->text(), GameManager::GetText("@29007", {3}));
    TapCell(panel, 8);
    ASSERT_EQ(panel->state(), State::tryPlayAgain);
    EXPECT_FALSE(Shown(panel->ccchallenge_CustomButton.node()));
    EXPECT_TRUE(Shown(panel->ccgetfreeTryAgain_CustomButton.node()));

    // A refused ad changes nothing; the next one refills and spends one.
    TapPanel("getfreeTryAgain");
    ASSERT_TRUE(bridge->AnswerReward(false));
    EXPECT_EQ(GameManager::newyearRemainChallengeTimes(), 0);
    // After a refused ad the panel stays open and the button works again.
    EXPECT_FALSE(panel->exited());
    TapPanel("getfreeTryAgain");
    TapPanel("getfreeTryAgain");
    panel->OnClickGetfreePlayAgain();
    // One request for the refused ad and one for the three presses after it.
    EXPECT_EQ(bridge->rewardedRequests, 2);
    ASSERT_TRUE(bridge->AnswerReward(true));
    panel->OnClickGetfreePlayAgain();
    // The refill gives 3 and the new race takes 1. The direct call after the answer must not take
    // another, which would leave 1.
    EXPECT_EQ(GameManager::newyearRemainChallengeTimes(), 2);
    ASSERT_TRUE(ReloadedAfter(false));
    EXPECT_EQ(GameScene::sceneMode, Mode::newyear);
    EXPECT_EQ(bridge->rewardedRequests, 2);
    const int64_t clock = GameManager::store().GetTime("newyearChallengeTime", 0);
    auto store = ReopenStore();
    EXPECT_EQ(store->GetString("newyearChallengeTime"), std::to_string(clock));
}

// Mended: a cycle of 0 divided by zero, an empty prize table drew out of range, and a prize vehicle the
// shop lacks had no record to grant.
TEST_F(ChallengeLotteryTest, ABrokenLotteryRowStillPaysTheBigPrize) {
    // Static, because the config row points at it while the scene and the panel run. Its key is
    // meant to be absent from the shop.
    static MotorcycleTemplate stranger;
    stranger.key = "9999";
    stranger.icon = "motor_icon_nowhere";
    struct Case {
        const char* what;
        int lotteryTimes;
        bool noSmallPrizes;
        bool strangeVehicle;
        const char* tips;  // the meter before the draw
    };
    // The game has to be running first, since the row edited below belongs to its loaded config.
    ASSERT_NE(Reach(), nullptr);
    NewyearLotteryTemplate* row = Lottery();
    // The row is shared by the cases and by later tests in the process, so the three fields
    // changed are kept here and written back at the end of each pass.
    const int savedTimes = row->lotteryTimes;
    const auto savedPrizes = row->smallRewardsList;
    MotorcycleTemplate* const savedVehicle = row->motor;
    for (const Case& c :
         {Case{"a cycle of 0", 0, false, false, "0/1"}, Case{"no small prizes", 10, true, false, "3/10"},
          Case{"a vehicle the shop lacks", 10, false, true, "9/10"}}) {
        SCOPED_TRACE(c.what);
        row->lotteryTimes = c.lotteryTimes;
        if (c.noSmallPrizes) row->smallRewardsList.clear();
        if (c.strangeVehicle) row->motor = &stranger;
        // The stranger needs a sure win, hence 9. With 3 and a cycle of 10 the chance is 0.4^10,
        // about 105 in a million, so there the empty prize list is what leads to the big prize; a
        // cycle of 0 counts as 1 and shows 3 mod 1 = 0 of 1.
        GameManager::SetNewyearLotteryTimes(c.strangeVehicle ? 9 : 3);
        GameScene* scene = EnterMode(Mode::newyear);
        ASSERT_NE(scene, nullptr);
        const int gems = GameManager::gem();
        auto* panel = Win<GameSceneLotteryResultPanel>(scene);
        ASSERT_NE(panel, nullptr);
        const std::string tips = panel->ccprobabilityTips_Text->text();
        EXPECT_NE(tips.find(c.tips), std::string::npos) << tips;
        TapCell(panel, 1);
        // The events of the earlier passes are still recorded, so the last one is read and not the
        // first.
        EXPECT_EQ(
            Param("gt_newyear_reward", "newyear_rewardType", bridge->Events("gt_newyear_reward").size() - 1),
            "bigreward");
        EXPECT_EQ(GameManager::newyearLotteryTimes(), 0);
        if (c.strangeVehicle) {
            EXPECT_EQ(SpriteOf(panel->ccrewardIcon_Image.get()), "newyear_diamondbox");
            EXPECT_EQ(GameManager::gem(), gems + row->gemReward) << "paid in gems";
            // The fallback to gems also leaves a line in the log, so a wrong table row can be
            // noticed.
            EXPECT_GE(LogCount("is no shop vehicle"), 1u);
        }
        row->lotteryTimes = savedTimes;
        row->smallRewardsList = savedPrizes;
        row->motor = savedVehicle;
    }
}

// Mended: the "@" labels took the table's raw text, so Farsi showed loose letters.
TEST_F(ChallengeLotteryTest, TheLotteryLabelsAreShapedInFarsi) {
    GameScene* scene = NewyearAt(0, "en_arab");
    ASSERT_NE(scene, nullptr);
    auto* panel = Win<GameSceneLotteryResultPanel>(scene);
    ASSERT_NE(panel, nullptr);
    for (const char* key : {"@50130", "@50131"}) {
        SCOPED_TRACE(key);
        // The label's node is named by its text key, so the same key finds both the raw row and
        // the label on screen.
        const std::string raw = StringTemplate::Tem(std::string(key))->text;
        const std::string shown =
            testsupport::FindNamed(panel->node(), key)->GetComponent<engine::Text>()->text();
        EXPECT_EQ(shown, GameManager::GetText(key));
        EXPECT_NE(shown, raw) << "shaped, not the raw row";
    }
}

// --- The challenge ---

// Mended: a pending revive ad took more taps, so a late second answer could revive twice.
TEST_F(ChallengeLotteryTest, TheChallengeReviveWithThreeRevives) {
    // The default of 3 revives applies, so the offer must show the continue part and hide the
    // button that ends the challenge.
    GameScene* scene = ChallengeAt(0);
    ASSERT_NE(scene, nullptr);
    auto* panel = Die(scene);
    ASSERT_NE(panel, nullptr);
    // The panel goes away during the reward answer, so the plain pointer must not be used after
    // it; the weak one can still be asked.
    engine::Weak<GameSceneChallengeContinuePanel> alive(panel);
    EXPECT_EQ(panel->cclevel_Text->text(), GameManager::GetText("@26025", {1}));
    EXPECT_EQ(panel->ccchallengeTimes_Text->text(), GameManager::GetText("@26028", {3}));
    EXPECT_EQ(panel->ccnothanks_Text->text(), GameManager::GetText("@12005"));
    EXPECT_TRUE(Shown(panel->cccontinueNode.get()));
    EXPECT_FALSE(Shown(panel->ccendChallenge_CustomButton.node()));
    EXPECT_EQ(bridge->nativeShown, 1);

    TapPanel("continue");
    TapPanel("continue");
    TapPanel("nothanks");
    panel->OnClickContinue();
    EXPECT_EQ(bridge->rewardedRequests, 1);
    EXPECT_EQ(bridge->interstitialRequests, 0);
    ASSERT_TRUE(bridge->AnswerReward(true));
    // Destruction may be finished or just under way, and either will do as long as it began before
    // the answer returned.
    EXPECT_TRUE(!alive.get() || alive->isBeingDestroyed()) << "gone before the revive";
    // One revive is used up however many times the button was pressed: 3 becomes 2.
    EXPECT_EQ(ChallengeManager::instance()->remainingTimes(), 2);
    // The order counts: the revive is reported first, then the end of the offer with "ads" as its
    // behavior.
    EXPECT_EQ(Sent({"gt_challenge_revive", "gt_challenge_end"}),
              (std::vector<std::string>{"gt_challenge_revive", "gt_challenge_end"}));
    EXPECT_EQ(Param("gt_challenge_revive", "remainTimes"), "2");
    EXPECT_EQ(Param("gt_challenge_end", "behavior"), "ads");
    EXPECT_EQ(scene->record().mContinueTimes, 1);
    // Time for the destruction to finish and for a second offer to appear, if one were coming.
    Unscaled(0.5);
    EXPECT_EQ(Opened<GameSceneChallengeContinuePanel>(), nullptr);
    EXPECT_EQ(bridge->nativeHidden, 1) << "the card went with the panel";
    EXPECT_EQ(OtherErrors(), "");
    auto store = ReopenStore();
    EXPECT_EQ(store->GetInt("remainingChallengeTimes", -1), 2);
    EXPECT_EQ(store->GetInt("isChallenging", -1), 1);
}

// Mended: a double "endChallenge" reported the end twice and asked two interstitials.
TEST_F(ChallengeLotteryTest, WithNoRevivesLeftOnlyEndingTheChallengeRemains) {
    // At index 5 five stages are done, so ending the run leads to the rewards; at index 0 nothing
    // is done and the challenge goes back to waiting.
    struct Case {
        int levelIndex;
        ChallengeManager::State after;
    };
    for (const Case& c :
         {Case{5, ChallengeManager::State::rewards}, Case{0, ChallengeManager::State::waitChallenge}}) {
        SCOPED_TRACE("stage " + std::to_string(c.levelIndex + 1));
        GameScene* scene = ChallengeAt(c.levelIndex, 0);
        ASSERT_NE(scene, nullptr);
        // The bridge outlives the cases, so its events and requests are cleared before this one
        // counts its own.
        bridge->sent.clear();
        bridge->interstitialRequests = 0;
        auto* panel = Die(scene);
        ASSERT_NE(panel, nullptr);
        EXPECT_EQ(panel->cclevel_Text->text(), GameManager::GetText("@26025", {c.levelIndex + 1}));
        EXPECT_FALSE(Shown(panel->cccontinueNode.get()));
        EXPECT_FALSE(Shown(panel->ccnothanks_Text.node())) << "no decline left that does nothing";
        EXPECT_TRUE(Shown(panel->ccendChallenge_CustomButton.node()));
        TapPanel("endChallenge");
        TapPanel("endChallenge");
        panel->OnClickEndChallenge();
        EXPECT_FALSE(ChallengeManager::instance()->isChallenging()) << "stopped before the interstitial";
        EXPECT_EQ(bridge->interstitialRequests, 1);
        EXPECT_EQ(Param("gt_ad_show", "ad_position"), "inter_challenge_end");
        EXPECT_TRUE(Sent({"gt_challenge_end"}).empty()) << "reported once the interstitial is over";
        ASSERT_TRUE(ReloadedAfter(true));
        EXPECT_EQ(GameScene::sceneMode, Mode::normal);
        // Three presses led to one report, sent with the behavior of a decline.
        EXPECT_EQ(Sent({"gt_challenge_end"}).size(), 1u);
        EXPECT_EQ(Param("gt_challenge_end", "behavior"), "nothanks");
        // The stage died in does not count: index 5 gives 5 completed stages, index 0 gives none.
        EXPECT_EQ(ChallengeManager::instance()->completedLevelCount(), c.levelIndex);
        EXPECT_EQ(ChallengeManager::instance()->state(), c.after);
        auto store = ReopenStore();
        EXPECT_EQ(store->GetInt("isChallenging", -1), 0);
        EXPECT_EQ(store->GetInt("completedLevelCount", -1), c.levelIndex);
        NextRun(store);
    }
}

TEST_F(ChallengeLotteryTest, WithoutAParentTheChallengeEnds) {
    ASSERT_NE(ChallengeAt(2), nullptr);
    std::vector<std::string> track;
    // The answer is set beforehand, because Create asks for the interstitial itself and no panel
    // is left to tap.
    bridge->interstitialAnswer = AdAnswer::yes;
    ASSERT_NE(AwaitReload([&] {
                  // With a null parent the offer cannot be shown, so the challenge is ended as if
                  // declined: the revive callback must not run, and the tracking one gets
                  // "nothanks" once.
                  GameSceneChallengeContinuePanel::Create(
                      nullptr, [] { FAIL() << "no revive"; },
                      [&](const std::string& b) { track.push_back(b); });
              }),
              nullptr);
    EXPECT_EQ(GameScene::sceneMode, Mode::normal);
    EXPECT_EQ(track, std::vector<std::string>{"nothanks"});
    EXPECT_FALSE(ChallengeManager::instance()->isChallenging());
    EXPECT_EQ(LogCount("GameSceneChallengeContinuePanel: no parent to open under"), 1u);
}

// Mended: a double tap on "confirm" completed the level twice and skipped a stage.
TEST_F(ChallengeLotteryTest, TheResultAfterStagesOneEightAndNine) {
    // There are nine stages, so left is 9 - (levelIndex + 1): 8, 1 and 0. A won stage moves the
    // index on; the last one leaves it at 8 and ends the run, and the completed count is written
    // just then, as 9.
    struct Case {
        int levelIndex;
        const char *desc, *label;
        int left;  // for "@26026"
        bool interstitial;
        Mode next;
        int nextIndex, completed;
        bool running;
    };
    for (const Case& c : {Case{0, "@26026", "@26033", 8, true, Mode::challenge, 1, 0, true},
                          Case{7, "@26026", "@26033", 1, true, Mode::challenge, 8, 0, true},
                          Case{8, "@26035", "@26030", 0, false, Mode::normal, 8, 9, false}}) {
        SCOPED_TRACE("stage " + std::to_string(c.levelIndex + 1));
        GameScene* scene = ChallengeAt(c.levelIndex);
        ASSERT_NE(scene, nullptr);
        bridge->interstitialRequests = 0;
        auto* panel = Win<GameSceneChallengeResultPanel>(scene);
        ASSERT_NE(panel, nullptr);
        EXPECT_EQ(Param("gt_challenge_end", "result"), "success");
        EXPECT_EQ(panel->cctitle_Text->text(), GameManager::GetText("@26031", {c.levelIndex + 1}));
        // A left of 0 picks the text without a number, which is the closing message after the
        // ninth stage.
        EXPECT_EQ(panel->ccdesc_Text->text(),
                  c.left ? GameManager::GetText(c.desc, {c.left}) : GameManager::GetText(c.desc));
        EXPECT_EQ(panel->ccconfirmDesc_Text->text(), GameManager::GetText(c.label));
        const int shown = bridge->nativeShown;
        EXPECT_GE(shown, 1);
        TapPanel("confirm");
        TapPanel("confirm");
        // The button has one handler for going on and one for finishing; the direct call repeats
        // the one that fits the stage.
        if (c.interstitial)
            panel->OnClickNext();
        else
            panel->OnClickCompleted();
        ChallengeManager* run = ChallengeManager::instance();
        // Checked before the reload, since the index moves on with the tap: from 0 it must be 1,
        // where completing twice would give 2.
        EXPECT_EQ(run->levelIndex(), c.nextIndex);
        EXPECT_EQ(bridge->interstitialRequests, c.interstitial ? 1 : 0);
        // Between stages the reload waits for the interstitial to close; after the last one none
        // is asked and the scene loads by itself.
        ASSERT_TRUE(ReloadedAfter(c.interstitial));
        EXPECT_EQ(GameScene::sceneMode, c.next);
        EXPECT_EQ(run->completedLevelCount(), c.completed);
        EXPECT_EQ(run->isChallenging(), c.running);
        EXPECT_EQ(OtherErrors(), "");
        auto store = ReopenStore();
        EXPECT_EQ(store->GetInt("challengeLevelIndex", -1), c.nextIndex);
        EXPECT_EQ(store->GetInt("completedLevelCount", -1), c.completed);
        EXPECT_EQ(store->GetInt("isChallenging", -1), c.running ? 1 : 0);
        // The next case writes its own index and revives, but still needs the store released and
        // the statics reset before the game starts again.
        NextRun(store);
    }
}

}  // namespace
}  // namespace racetest
