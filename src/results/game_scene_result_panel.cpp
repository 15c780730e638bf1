/*
 * Works out the coins of a won level, offers them plain or multiplied, and pays them through one
 * gate. Build creates the panel and calls Init, which fixes the coins and the multiple before a
 * payment can start. Both buttons lead to GetRewards, where TakeExit lets the first caller
 * through; it saves the payment, schedules OnReplayGame and reports the race. OnReplayGame then
 * hands the panel to its owner after the interstitial. When the layout fails, the same steps run
 * on an empty node, so the code must bear unbound parts.
 */
#include "results/game_scene_result_panel.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <string>
#include <utility>

#include "data/state/game_manager.h"
#include "data/state/report_sources.h"
#include "data/state/theme_manager.h"
#include "engine/core/log.h"
#include "engine/core/node.h"
#include "engine/core/object.h"
#include "engine/core/random.h"
#include "engine/ui/text.h"
#include "results/result_layout.h"
#include "ui/panel_stand_in.h"
#include "ui/zp_utils.h"

namespace {

// Below this the ad would pay no more than the plain button.
constexpr int kLowestAdMultiple = 2;

void SetText(engine::Text* text, const std::string& value) {
    // On the empty node of a failed layout the texts are unbound, and Init must still get through.
    if (text) text->SetText(value);
}

int PlayTimes() {
    const ThemeManager* themes = ThemeManager::Instance();
    // Without a theme manager the count is 0: the title shows level 1 and the no-thanks button has
    // no delay.
    return themes ? themes->playTimes : 0;
}

}  // namespace

float GameSceneResultPanel::NoThanksDelay(int playTimes) {
    // 3 finished levels give 1.5 s, 4 give 2 s and 10 still 2 s; a negative count gives 0.
    return std::min(float(std::max(playTimes, 0)) * 0.5f, 2.f);
}

GameSceneResultPanel* GameSceneResultPanel::Build(engine::Node* parent, float gameTime, int continueTimes,
                                                  int gemCount, int rank, int defeatPlayerCount,
                                                  Callback callback) {
    engine::Node* n = parent ? ZPUtils::Instantiate(kLayout, parent) : nullptr;
    const bool bare = n == nullptr;
    if (bare) {
        // The coins were won: they are paid plainly on an empty node, and the campaign goes on.
        LOG_ERROR("ui") << "GameSceneResultPanel: "
                        << (parent ? "the layout did not load" : "no parent to open under")
                        << "; the coins are paid without the offer";
        n = panel_stand_in::MakeNode("GameSceneResultPanel", parent);
        if (!n) {
            // The owner's flow goes on even with no panel to hand over, so the callback must
            // accept null.
            if (callback) callback(nullptr);
            return nullptr;
        }
    }
    auto* panel = n->AddComponent<GameSceneResultPanel>();
    // Has to run before GetRewards, which would otherwise pay the initial mCoinRewardsCount of 0.
    panel->Init(gameTime, continueTimes, gemCount, rank, defeatPlayerCount);
    panel->onResultCompleted = std::move(callback);
    // No buttons exist on the empty node, so the plain payment starts by itself; the callback set
    // just above is then reached through OnReplayGame.
    if (bare) panel->GetRewards(1);
    return panel;
}

std::vector<engine::Node*> GameSceneResultPanel::popupTransforms() {
    return {ccpart1.node(), ccgetfree_CustomButton.node()};
}

void GameSceneResultPanel::Awake() {
    RewardedPopupPanel::Awake();
    FillLabels();
    if (engine::Text* label = ccnothanks_Text.get()) label->SetText(GameManager::GetText("@12005"));
    // New players see the button at once; the wait grows with the levels finished.
    PopInNoThanks(NoThanksDelay(PlayTimes()));
    result_layout::MirrorForRightToLeft(
        node(), {"gold", "rankInfo", "rankReward", "rankCoin", "typeIcon", "defeatCount", "defeatReward",
                 "defeatCoin", "flagIcon", "flagCount", "@50120", "coinIcon", "coinCount", "getfreeAd",
                 "getfreeCoin", "getfreeCount"});
    ShowNativeCard(eAdsTag::native_end);
}

void GameSceneResultPanel::Init(float gameTime, int continueTimes, int gemCount, int rank,
                                int defeatPlayerCount) {
    mGameTime = gameTime;
    mContinueTimes = continueTimes;
    mGemCount = gemCount;
    mRank = rank;
    mDefeatPlayerCount = defeatPlayerCount;
    // The total is fixed here; the payment, the plain amount and the ad amount all build on this
    // one number.
    mCoinRewardsCount = GameManager::GetRewards(defeatPlayerCount, rank);

    // With 4 finished levels the title shows 5.
    SetText(cctitle_Text.get(), GameManager::GetText("@13008", {PlayTimes() + 1}));

    int most = GameManager::gameRewardGetfreeMultiple();
    if (most < kLowestAdMultiple) {
        LOG_WARN("ui") << "GameSceneResultPanel: remote gameRewardGetfreeMultiple " << most << " is below "
                       << kLowestAdMultiple << "; the ad offers x" << kLowestAdMultiple;
        most = kLowestAdMultiple;
    }
    // most + 1 would wrap at the int limit; the draw then stops one short of it.
    mMultiple = GameManager::random().Range(kLowestAdMultiple, most < INT_MAX ? most + 1 : most);
    SetText(ccmultiple_Text.get(), "x" + std::to_string(mMultiple));

    SetText(ccrankInfo_Text.get(), GameManager::GetRank(rank));
    SetText(ccdefeatCount_Text.get(), "x " + std::to_string(defeatPlayerCount));
    SetText(ccdefeatReward_Text.get(),
            GameManager::KM(GameManager::GetDefeatPlayerRewards(defeatPlayerCount)));
    SetText(ccrankReward_Text.get(), GameManager::KM(GameManager::GetRankRewards(rank)));
    SetText(cccoinCount_Text.get(), GameManager::KM(mCoinRewardsCount));
    // Widened before the multiplication, so a large reward cannot overflow int.
    SetText(ccgetfreeCount_Text.get(), GameManager::KM(int64_t(mCoinRewardsCount) * mMultiple));

    OnTap(ccgetfree_CustomButton.get(), [this] { OnClickGetfree(); });
    OnTap(ccnothanks_CustomButton.get(), [this] { OnClickNoThanks(); });
}

void GameSceneResultPanel::OnClickGetfree() {
    // The kit holds both buttons until the answer: "nothanks" meanwhile would pay twice and call back twice.
    RequestRewardedAd(eAdsTag::reward_game_result_getfree, [this](bool success) {
        // A failed or broken-off ad pays nothing and does not take the exit, so both choices
        // remain.
        if (success) GetRewards(mMultiple);
    });
}

void GameSceneResultPanel::OnClickNoThanks() {
    GetRewards(1);
}

void GameSceneResultPanel::GetRewards(int multiple) {
    // Comes before any payment: whichever button or call arrives second stops here.
    if (!TakeExit()) return;
    if (CustomButton* b = ccgetfree_CustomButton.get()) b->SetEnabled(false);
    if (CustomButton* b = ccnothanks_CustomButton.get()) b->SetEnabled(false);

    // The coins fly from the coin icon for the plain amount and from the ad button for the
    // multiplied one.
    GameManager::FlyCoinFrom(multiple <= 1 ? cccoinIcon.get() : ccgetfree_CustomButton.node());
    std::string type = report_sources::CurrentLevelTypeName();
    if (type.empty()) type = "normal";
    {
        // The coins, the flag and the paid mark in one save: the campaign steps on only after the
        // interstitial, and a kill before it must not pay the level again.
        PlayerStore::SaveScope oneSave;
        // The source names the level type and the way it was paid, such as "normal_result" or
        // "normal_result_ad".
        GameManager::AddCoin(int64_t{multiple} * mCoinRewardsCount,
                             type + "_result" + (multiple > 1 ? "_ad" : ""));
        if (GameManager::hasNationalDayActivity()) {
            GameManager::FlyFlagFrom(ccflagIcon.get());
            GameManager::AddFlag(1, "complete_level");
        }
        if (ThemeManager* themes = ThemeManager::Instance()) themes->MarkLevelPaid();
    }
    // Registered under its name first, because Invoke finds the method by that name.
    RegisterMethod("OnReplayGame", [this] { OnReplayGame(); });
    Invoke("OnReplayGame", kReplayDelay);
    // Reports the multiple and the single reward separately, not their product.
    GameManager::TrackEndPlay(GameManager::EndPlayType::success, mGameTime, mDefeatPlayerCount, 1.f, mRank,
                              "none", mContinueTimes, "none", mGemCount, multiple, mCoinRewardsCount);
}

void GameSceneResultPanel::OnReplayGame() {
    Callback done = std::move(onResultCompleted);
    // A moved-from std::function may still hold something, so it is emptied by hand; a second call
    // then has no callback to run.
    onResultCompleted = nullptr;
    // The panel may be destroyed while the ad is up. The weak reference then yields null, and the
    // owner is still called.
    engine::Weak<GameSceneResultPanel> self(this);
    GameManager::PlayInterstitialAd(eAdsTag::inter_end, [self, done = std::move(done)] {
        if (done) done(self.get());
    });
}
