// GameManager: the player's saved state (currencies, sign-in, New-Year attempts, flags, guides).
#include <algorithm>
#include <limits>
#include <string>

#include "data/state/game_manager.h"
#include "data/state/game_platform.h"
#include "data/tables/constant_template.h"
#include "data/tables/main_template.h"
#include "data/tables/newyear_lottery_template.h"
#include "engine/core/log.h"

namespace {

// Keeps the player's progress in the store, one string key per value. Currency changes pass from
// the add and reduce methods through Grant or Spend, which compute in 64 bits, saturate to int
// here (3,000,000,000 becomes 2,147,483,647), store through a setter that raises the changed
// event, and then report to tracking. Currencies need the active configuration, since an unsaved
// balance starts from it. New-Year attempts are not stored as a count but derived from one saved
// time and the row's cooldown. Guide flags are stored inverted, so an unwritten one is pending.
int Saturated(int64_t value) {
    return static_cast<int>(
        std::clamp<int64_t>(value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

// A configuration without its constant row starts the player at 0.
int InitialCoin(const MainTemplate& m) {
    return m.constant ? m.constant->initialCoin : 0;
}
int InitialGem(const MainTemplate& m) {
    return m.constant ? m.constant->initialGem : 0;
}
// Shares the signature of the two functions above so that Balance can take it as a fallback; flags
// have no configured start.
int NoFlags(const MainTemplate&) {
    return 0;
}

// Held in 64 bits so that cooldown * (max - 1) is computed without int overflow. The zero defaults
// stand for no attempts.
struct Attempts {
    int64_t max = 0;       // m
    int64_t cooldown = 0;  // d, seconds
};

// A null configuration and a missing row both give zeros, so callers must test the cooldown before
// dividing by it.
Attempts NewyearRow() {
    const NewyearLotteryTemplate* row = GameManager::config ? GameManager::config->newyearLottery : nullptr;
    if (!row) {
        LOG_ERROR("state") << "no New-Year row in the active configuration: no attempts";
        return {};
    }
    return {row->maxChallengeTimes, row->challengeCooldown};
}

// On day 20000 the key "x" becomes "x20000", which lets a daily flag lapse without being cleared.
std::string Today(std::string_view key) {
    return std::string(key) + std::to_string(GameManager::nowDay());
}

}  // namespace

// --- Currencies ---

bool GameManager::ConfigReady(std::string_view what) {
    if (config) return true;
    LOG_ERROR("state") << "'" << what << "' used before GameManager::Init set the active configuration";
    return false;
}

// The starting amount is returned but not stored, so until the first write a changed configuration
// changes the balance too. Without a configuration the answer is 0.
int GameManager::Balance(std::string_view key, int (*fallback)(const MainTemplate&)) {
    if (!ConfigReady(key)) return 0;
    return store().GetInt(key, fallback(*config));
}

void GameManager::StoreBalance(std::string_view key, int value, const engine::Event<int>& changed) {
    // Refused before Init: a write then would replace a saved balance nobody has read.
    if (!ConfigReady(key)) return;
    // Stored before the event is raised, so a listener that reads the balance back gets the new
    // value.
    store().SetInt(key, value);
    changed.Raise(value);
}

int GameManager::coin() {
    return Balance("coin", InitialCoin);
}
// Overwrites the balance without tracking; AddCoin and ReduceCoin are the ways that also report.
void GameManager::SetCoin(int value) {
    StoreBalance("coin", value, onCoinChanged);
}
int GameManager::gem() {
    return Balance("gem", InitialGem);
}
void GameManager::SetGem(int value) {
    StoreBalance("gem", value, onGemChanged);
}
int GameManager::flag() {
    return Balance("flag", NoFlags);
}
void GameManager::SetFlag(int value) {
    StoreBalance("flag", value, onFlagChanged);
}

void GameManager::AddCoin(int64_t count, std::string_view type) {
    // The setter has this check too, but without it here Grant would read 0, have its write
    // refused and still report a gain.
    if (!ConfigReady("coin")) return;
    Grant("coin", "coin", count, type, coin, SetCoin);
}

void GameManager::AddGem(int64_t count, std::string_view type) {
    if (!ConfigReady("gem")) return;
    // The store key is "gem" while tracking is told "diamond". Changing the key would orphan
    // balances already saved.
    Grant("gem", "diamond", count, type, gem, SetGem);
}

void GameManager::AddFlag(int64_t count, std::string_view type) {
    if (!ConfigReady("flag")) return;
    Grant("flag", "flag", count, type, flag, SetFlag);
}

void GameManager::ReduceCoin(int64_t count, std::string_view type) {
    if (!ConfigReady("coin")) return;
    Spend("coin", "coin", count, type, coin, SetCoin);
}

void GameManager::ReduceGem(int64_t count, std::string_view type) {
    if (!ConfigReady("gem")) return;
    Spend("gem", "diamond", count, type, gem, SetGem);
}

void GameManager::ReduceFlag(int64_t count, std::string_view type) {
    if (!ConfigReady("flag")) return;
    Spend("flag", "flag", count, type, flag, SetFlag);
}

void GameManager::Grant(std::string_view key, std::string_view reported, int64_t count, std::string_view type,
                        int (*get)(), void (*set)(int)) {
    // Zero passes: the same balance is written, the event is raised and a gain of 0 is reported.
    if (count < 0) {
        LOG_ERROR("state") << "a grant of " << count << " " << key << " (" << type
                           << ") is refused: a grant never takes away";
        return;
    }
    // Capped first, so neither the sum nor the cast for tracking can overflow. A grant of
    // 3,000,000,000 onto 100 adds 2,147,483,647, and the sum then saturates at that same value.
    const int64_t added = std::min<int64_t>(count, std::numeric_limits<int>::max());
    set(Saturated(added + get()));
    TrackGetCoins(reported, type, static_cast<int>(added), get());
}

// A spend above the balance is not refused: 50 from a balance of 30 logs an error, leaves 0 and
// reports 50. A caller that must not overspend checks the balance first.
void GameManager::Spend(std::string_view key, std::string_view reported, int64_t count, std::string_view type,
                        int (*get)(), void (*set)(int)) {
    if (count < 0) {
        LOG_ERROR("state") << "a spend of " << count << " " << key << " (" << type
                           << ") is refused: a spend never gives";
        return;
    }
    const int64_t spent = std::min<int64_t>(count, std::numeric_limits<int>::max());
    const int balance = get();
    if (spent > balance)
        LOG_ERROR("state") << "spending " << spent << " " << key << " (" << type << ") with " << balance
                           << " left; the balance stops at 0";
    set(Saturated(std::max<int64_t>(0, int64_t{balance} - spent)));
    TrackCostCoins(reported, type, static_cast<int>(spent), get());
}

// --- Sign-in (cached by Init, written through) ---

int GameManager::signinTimes() {
    return sSigninTimes;
}

// Any call, whatever the value, moves the next sign-in to nextDay00Time, so this is not a plain
// counter write.
void GameManager::SetSigninTimes(int value) {
    sSigninTimes = value;
    sNextSigninTime = nextDay00Time();
    // Both keys in one save, so a kill never leaves a count without its next time; the event follows.
    PlayerStore saved = store();
    saved.PutTime("__next_signin_time__", sNextSigninTime);
    saved.PutInt("__signin__times__", value);
    saved.Save();
    onSignin.Raise();
}

int GameManager::signinRemainingTimes() {
    // With the next time at 1000 and now at 940 this gives 60; from 1000 on it stays 0, which is
    // what canSignin tests for.
    return Saturated(std::max<int64_t>(0, sNextSigninTime - nowTime()));
}

bool GameManager::canSignin() {
    return signinRemainingTimes() == 0;
}

// --- New-Year attempts: C the recharge clock (never later than now), d the cooldown, m the most ---

int64_t GameManager::newyearChallengeTime() {
    // A saved time can lie ahead of now if the device clock was set back; the min then makes the
    // elapsed time 0 instead of negative. The default of 0 lies so far back that a new player
    // starts with a full count.
    return std::min(nowTime(), store().GetTime("newyearChallengeTime", 0));
}

void GameManager::SetNewyearChallengeTime(int64_t value) {
    store().SetTime("newyearChallengeTime", value);
}

// Counts the whole cooldowns elapsed since C, capped at m. With d = 3600 and m = 3, 7300 seconds
// give 2, and 20000 seconds give 5, capped to 3.
int64_t GameManager::newyearRemainChallengeTimes() {
    const Attempts a = NewyearRow();
    if (a.cooldown <= 0) return 0;
    return std::min((nowTime() - newyearChallengeTime()) / a.cooldown, a.max);
}

int64_t GameManager::newyearRecoverCountdown() {
    const Attempts a = NewyearRow();
    // No cooldown means no attempts ever, so there is nothing to count down to.
    if (a.cooldown <= 0 || newyearRemainChallengeTimes() >= a.max) return 0;
    // What is left of the running cooldown: with d = 3600 and 7300 elapsed, 7300 % 3600 = 100, so
    // 3500 remain. Exactly on a boundary the full 3600 is returned, because an attempt has just
    // been added.
    return a.cooldown - (nowTime() - newyearChallengeTime()) % a.cooldown;
}

bool GameManager::isFullChallengeTimes() {
    // The count is capped at the maximum, so equality is enough to mean full.
    return newyearRemainChallengeTimes() == NewyearRow().max;
}

// Spends an attempt by moving C forward one cooldown, which keeps the progress towards the next.
// With d = 3600, 7300 elapsed becomes 3700: one attempt fewer, and the 100 seconds already waited
// still count.
void GameManager::UseChallenge() {
    const Attempts a = NewyearRow();
    const int64_t remain = newyearRemainChallengeTimes();
    if (remain <= 0) {
        // Moving the clock on from here would put it past now, where the countdown stands still.
        LOG_ERROR("state") << "UseChallenge with no New-Year attempt left; nothing is spent";
        return;
    }
    // At full, C may lie far in the past, and one cooldown forward could leave the count still
    // full. It is therefore rebuilt from now: with m = 3 and d = 3600 it goes 7200 back, which
    // leaves 2 attempts and a fresh countdown.
    if (remain == a.max)
        SetNewyearChallengeTime(nowTime() - a.cooldown * (a.max - 1));
    else
        SetNewyearChallengeTime(newyearChallengeTime() + a.cooldown);
}

// Refills the attempts: with C at 0 the elapsed time spans so many cooldowns that the count meets
// its cap.
void GameManager::ClearChallengeTime() {
    SetNewyearChallengeTime(0);
}

int GameManager::newyearLotteryTimes() {
    return store().GetInt("newyear_lottery_times", 0);
}
void GameManager::SetNewyearLotteryTimes(int value) {
    store().SetInt("newyear_lottery_times", value);
}

// The key ends in the lottery count, so raising that count starts a new tally at 0 while the older
// one stays in the store.
int GameManager::newyearBeastCurrentLevelfailedTimes() {
    return store().GetInt("newyearBeastCurrentLevelfailedTimes_" + std::to_string(newyearLotteryTimes()), 0);
}

// To charge a failure to the current round, call this before SetNewyearLotteryTimes; afterwards it
// lands under the next round's key.
void GameManager::SetNewyearBeastCurrentLevelfailedTimes(int value) {
    store().SetInt("newyearBeastCurrentLevelfailedTimes_" + std::to_string(newyearLotteryTimes()), value);
}

// --- Flags and counters ---

bool GameManager::needRevenge() {
    return store().GetFlag("needRevenge");
}
void GameManager::SetNeedRevenge(bool value) {
    store().SetFlag("needRevenge", value);
}
int GameManager::qqGiftpackDisplayTimes() {
    return store().GetInt("qqGiftpackDisplayTimes", 0);
}
void GameManager::SetQqGiftpackDisplayTimes(int value) {
    store().SetInt("qqGiftpackDisplayTimes", value);
}
bool GameManager::qqGiftpackQQGroupNumberHasCopied() {
    return store().GetFlag("qqGiftpackQQGroupNumberHasCopied");
}

// More than a setter: each call also tracks the copy button and shows a tip, whatever the value,
// so it does not suit a silent reset.
void GameManager::SetQqGiftpackQQGroupNumberHasCopied(bool value) {
    TrackClickButton(eTrackClickButtonType::copyQQ);
    platform().ShowTip(GetText("@30013"));
    store().SetFlag("qqGiftpackQQGroupNumberHasCopied", value);
}

int GameManager::attGiftpackDisplayTimes() {
    return store().GetInt("attGiftpackDisplayTimes", 0);
}
void GameManager::SetAttGiftpackDisplayTimes(int value) {
    store().SetInt("attGiftpackDisplayTimes", value);
}
bool GameManager::attGiftpackRewardsGetted() {
    return store().GetFlag("attGiftpackRewardsGetted");
}
void GameManager::SetAttGiftpackRewardsGetted(bool value) {
    store().SetFlag("attGiftpackRewardsGetted", value);
}
bool GameManager::facebookFansRewardGetted() {
    return store().GetFlag("facebookFansRewardGetted");
}
void GameManager::SetFacebookFansRewardGetted(bool value) {
    store().SetFlag("facebookFansRewardGetted", value);
}
bool GameManager::dailyAirdropQQGiftpackShowed() {
    return store().GetFlag(Today("dailyAirdropQQGiftpackShowed"));
}
// Passing false clears today's key only; flags of other days are untouched.
void GameManager::SetDailyAirdropQQGiftpackShowed(bool value) {
    store().SetFlag(Today("dailyAirdropQQGiftpackShowed"), value);
}
bool GameManager::dailyAirdropATTGiftpackShowed() {
    return store().GetFlag(Today("dailyAirdropATTGiftpackShowed"));
}
void GameManager::SetDailyAirdropATTGiftpackShowed(bool value) {
    store().SetFlag(Today("dailyAirdropATTGiftpackShowed"), value);
}
int GameManager::RateInGameTimes() {
    return store().GetInt("RateInGameTimes", 0);
}
void GameManager::SetRateInGameTimes(int value) {
    store().SetInt("RateInGameTimes", value);
}
int GameManager::LastRateInGameDay() {
    return store().GetInt("LastRateInGameDay", 0);
}
void GameManager::SetLastRateInGameDay(int value) {
    store().SetInt("LastRateInGameDay", value);
}
// A running total that PlayInterstitialAd raises. Its key holds no day, so unlike the ad quota it
// does not start over daily.
int GameManager::playInterstitialAdTimes() {
    return store().GetInt("playInterstitialAdTimes", 0);
}
void GameManager::SetPlayInterstitialAdTimes(int value) {
    store().SetInt("playInterstitialAdTimes", value);
}
int GameManager::playRewardsVideoTimes() {
    return store().GetInt("playRewardsVideoTimes", 0);
}
void GameManager::SetPlayRewardsVideoTimes(int value) {
    store().SetInt("playRewardsVideoTimes", value);
}

// --- Guide flags: true while pending, stored 1 once done ---

bool GameManager::GuidePending(std::string_view key) {
    // A key never written reads 0 and so counts as pending, which gives a new player the guides
    // without any setup.
    return store().GetInt(key, 0) == 0;
}

// The stored value is the inverse of the argument: pending false stores 1. The step is tracked
// either way, even when a guide is set back to pending.
void GameManager::CompleteGuide(std::string_view key, bool pending, eTrackGuideType step) {
    store().SetInt(key, pending ? 0 : 1);
    TrackGuide(step);
}

// Pass false to finish the guide; true makes it pending again.
void GameManager::SetGuideFirstTrial(bool value) {
    CompleteGuide("guideFirstTrial", value, eTrackGuideType::trialstick);
}
bool GameManager::guideFirstTrialGet() {
    return GuidePending("guideFirstTrialGet");
}
// Getter and setter must name the same key, or the guide would stay pending after it was
// completed.
void GameManager::SetGuideFirstTrialGet(bool value) {
    CompleteGuide("guideFirstTrialGet", value, eTrackGuideType::getstick);
}
bool GameManager::guideFirstBuy() {
    return GuidePending("guideFirstBuy");
}
void GameManager::SetGuideFirstBuy(bool value) {
    CompleteGuide("guideFirstBuy", value, eTrackGuideType::buystick);
}
bool GameManager::guideFirstUse() {
    return GuidePending("guideFirstUse");
}
void GameManager::SetGuideFirstUse(bool value) {
    CompleteGuide("guideFirstUse", value, eTrackGuideType::usestick);
}
bool GameManager::guideFirstUpgrade() {
    return GuidePending("guideFirstUpgrade");
}
void GameManager::SetGuideFirstUpgrade(bool value) {
    CompleteGuide("guideFirstUpgrade", value, eTrackGuideType::upgradestick);
}
bool GameManager::guideFirstClickChallenge() {
    return GuidePending("guideFirstClickChallenge");
}
void GameManager::SetGuideFirstClickChallenge(bool value) {
    CompleteGuide("guideFirstClickChallenge", value, eTrackGuideType::clickchallenge);
}
bool GameManager::guideFirstClickNewyearBeast() {
    return GuidePending("guideFirstClickNewyearBeast");
}
void GameManager::SetGuideFirstClickNewyearBeast(bool value) {
    CompleteGuide("guideFirstClickNewyearBeast", value, eTrackGuideType::clicknewyear);
}
