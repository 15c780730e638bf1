// GameManager: the time-scale tween, texts, compact numbers, race rewards, sensitivity, the national
// day and the remote tunables.
#include <algorithm>
#include <cmath>
#include <set>
#include <string>

#include "data/state/game_manager.h"
#include "data/state/game_platform.h"
#include "data/state/local_clock.h"
#include "data/state/time_base.h"
#include "data/tables/constant_template.h"
#include "data/tables/main_template.h"
#include "data/tables/motorcycle_template.h"
#include "data/tables/string_template.h"
#include "data/tables/weapon_template.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/tween/tween_shortcuts.h"
#include "engine/tween/tweens.h"
#include "engine/ui/text_shaper.h"

// Build settings (cmake -DMC_QQ_GROUP_NUMBER=... -DMC_FACEBOOK_FANS_URL=...): the remote values' defaults.
#ifndef MC_QQ_GROUP_NUMBER
#define MC_QQ_GROUP_NUMBER ""
#endif
#ifndef MC_FACEBOOK_FANS_URL
#define MC_FACEBOOK_FANS_URL ""
#endif

namespace {

// Both the ramp and its kill go by this id, so SetTimeScale can replace an earlier ramp and
// KillTimeScale can find it without anyone keeping a handle.
constexpr const char* kTimeScaleTween = "SetTimeScale";

std::set<std::string, std::less<>>& MissingKeys() {
    static std::set<std::string, std::less<>> keys;
    return keys;
}

// The row's text as stored; a key the table lacks stands for itself, so a layout shows its node
// name rather than nothing, and is logged once.
std::string RowText(std::string_view key) {
    if (const StringTemplate* row = StringTemplate::Tem(key)) return row->text;
    auto& missing = MissingKeys();
    // Registered while the set is still empty, so the first missing key books the clearing and
    // later ones add no further hooks. Once the set has been cleared, the next miss registers
    // again and a key seen before is logged anew.
    if (missing.empty()) GameManager::AtResetForTests([] { MissingKeys().clear(); });
    if (missing.insert(std::string(key)).second)
        LOG_ERROR("text") << "text key '" << key << "' is not in the text table; showing the key";
    return std::string(key);
}

// Tenths rounded half up, written "0.#": 10 -> "1", 15 -> "1.5".
std::string Tenths(int64_t tenths) {
    std::string out = std::to_string(tenths / 10);
    if (tenths % 10 != 0) out += "." + std::to_string(tenths % 10);
    return out;
}

}  // namespace

// --- Time scale ---

void GameManager::SetTimeScale(float timeScale, float duration, float delay) {
    engine::Engine* e = engine();
    if (!e) {
        LOG_ERROR("state") << "SetTimeScale without an engine";
        return;
    }
    engine::Tweens::Of(*e).Kill(kTimeScaleTween);
    // The engine's time-scale tween is linear and unscaled (a ramp from 0 would never start
    // otherwise), and reads its start value after the delay, so a scale written right after this
    // call is where the ramp starts.
    engine::tween::TimeScale(*e, timeScale, duration).SetDelay(delay).SetId(kTimeScaleTween);
}

void GameManager::KillTimeScale() {
    if (engine::Engine* e = engine()) engine::Tweens::Of(*e).Kill(kTimeScaleTween);
}

// --- Texts ---

std::string GameManager::GetText(std::string_view key) {
    return engine::TextShaper::Shape(RowText(key));
}

std::string GameManager::GetText(std::string_view key, const FormatArgs& args) {
    // Shaping comes last, so the inserted arguments are shaped together with the words around
    // them.
    return engine::TextShaper::Shape(CompositeFormat(RowText(key), args));
}

std::string GameManager::GetTextWithAppendText(std::string_view key, std::string_view appendText,
                                               const FormatArgs& args) {
    // The appended text joins the row before formatting, so placeholders inside it are filled from
    // the same arguments.
    return engine::TextShaper::Shape(CompositeFormat(RowText(key) + std::string(appendText), args));
}

std::string GameManager::GetRank(int rank) {
    switch (rank) {
        case 0:
            return GetText("@23001");
        case 1:
            return GetText("@23002");
        case 2:
            return GetText("@23003");
        default:
            // Ranks count from 0, so rank 3 is shown as 4. Widening before the addition keeps the
            // largest int from overflowing.
            return GetText("@23004", {int64_t{rank} + 1});
    }
}

std::string GameManager::GetTimeLimitDescription() {
    const time_base::Date today = time_base::DateOf(nowTicks());
    // True from 1 January through 7 October and false for the rest of the year. The year itself
    // plays no part, so the text switches back each January.
    const bool beforeEighthOfOctober = today.month < 10 || (today.month == 10 && today.day <= 7);
    return GetText(beforeEighthOfOctober ? "@26001" : "@26036");
}

// Whole numbers throughout: (n - 50) / 1000 as a float would make 1000 read "0.9K".
std::string GameManager::KM(int64_t n) {
    if (n >= 1000000) {
        // Rounded half up to a tenth of a million: 1,250,000 gives 12 with a remainder of 50,000,
        // hence 13 and "1.3M", while 1,249,999 stays at "1.2M".
        const int64_t tenths = n / 100000 + (n % 100000 >= 50000 ? 1 : 0);
        return Tenths(tenths) + "M";
    }
    if (n >= 1000) {
        // Taking 50 off before rounding half up amounts to cutting down to the tenth: 1099 becomes
        // 1049 and reads "1K", 1100 becomes 1050 and reads "1.1K". It also keeps 999,999 at
        // "999.9K", so this branch never shows "1000K".
        const int64_t shown = n - 50;
        const int64_t tenths = shown / 100 + (shown % 100 >= 50 ? 1 : 0);
        return Tenths(tenths) + "K";
    }
    return std::to_string(n);
}

// --- Race rewards ---

int GameManager::GetDefeatPlayerRewards(int count) {
    // Without a ready configuration this part is 0, and GetRewards then pays for the rank alone.
    if (!ConfigReady("DefeatPlayerCoinReward") || !config->constant) return 0;
    return count * config->constant->DefeatPlayerCoinReward;
}

int GameManager::GetRankRewards(int rank) {
    // Rank 0 earns 100 and each place after it 5 less, so rank 3 earns 85 and rank 20 nothing. A
    // negative rank counts as 0.
    return std::max(0, 100 - 5 * std::max(rank, 0));
}

int GameManager::GetRewards(int count, int rank) {
    return GetDefeatPlayerRewards(count) + GetRankRewards(rank);
}

int GameManager::GetAttributeIndex(const WeaponTemplate* weapon, const WeaponAttributeTemplate* attribute) {
    if (!weapon) return 0;
    const auto& list = weapon->attributeList;
    // The search compares addresses, so a copy with equal values is not found. A missing attribute
    // gives 0, which a caller cannot tell from the first entry.
    auto it = std::find(list.begin(), list.end(), attribute);
    return it == list.end() ? 0 : static_cast<int>(it - list.begin());
}

int GameManager::GetAttributeIndex(const MotorcycleTemplate* motorcycle,
                                   const MotorcycleAttributeTemplate* attribute) {
    if (!motorcycle) return 0;
    const auto& list = motorcycle->attributeList;
    auto it = std::find(list.begin(), list.end(), attribute);
    return it == list.end() ? 0 : static_cast<int>(it - list.begin());
}

// --- Sensitivity ---

float GameManager::sensitivityFactor() {
    return store().GetFloat("SensitivityFactor", 0.5f);
}

void GameManager::SetSensitivityFactor(float value) {
    // Comparisons with NaN are false, so the clamp below would let it through to the store; it has
    // to be turned away first.
    if (std::isnan(value)) {
        LOG_ERROR("state") << "steering sensitivity NaN refused; the saved factor stays";
        return;
    }
    store().SetFloat("SensitivityFactor", std::clamp(value, 0.f, 1.f));
    // Raised after the write, so a listener that reads the factor gets the new one. It is raised
    // even when the value did not change.
    onSensitivityChanged.Raise();
}

float GameManager::sensitivityValue() {
    if (!ConfigReady("sensitivityValue") || !config->constant) return 0.f;
    const ConstantTemplate& c = *config->constant;
    // Linear between the two limits: factor 0 gives the minimum, 0.5 the midpoint, 1 the maximum.
    // The factor is clamped again here because sensitivityFactor returns the stored number as it
    // is.
    return c.Sensitivity_min +
           (c.Sensitivity_max - c.Sensitivity_min) * std::clamp(sensitivityFactor(), 0.f, 1.f);
}

// --- National day ---

std::string GameManager::nationalDayCountdownString() {
    const int64_t t = remainingNationalDayTime();
    // All three fields come from one reading, so they agree with each other: 3725 seconds give
    // "01:02:05". Hours are not wrapped into days, so 90000 seconds show 25 hours.
    return CompositeFormat("{0:d2}:{1:d2}:{2:d2}", {t / 3600, (t / 60) % 60, t % 60});
}

// --- Remote tunables ---

bool GameManager::ratingsGuide() {
    return platform().GetRemoteBool("ratingsGuide", false);
}
bool GameManager::qqGiftpackEnable() {
    return platform().GetRemoteBool("qqGiftpackEnable", false);
}
std::string GameManager::qqGiftpackQQGroupNumber() {
    return platform().GetRemoteString("qqGiftpackQQGroupNumber", MC_QQ_GROUP_NUMBER);
}
int GameManager::qqGiftpackRewardCount() {
    // The last argument is the lowest amount accepted. With 0 here, a remote 0 stands and grants
    // nothing.
    return platform().GetRemoteAmount("qqGiftpackRewardCount", 100, 0);
}
int GameManager::qqGiftpackMaxDisplayTimes() {
    // Read without a range check, unlike the reward amounts, so callers get whatever number the
    // platform answers, zero and negatives included.
    return platform().GetRemoteInt("qqGiftpackMaxDisplayTimes", 3);
}
bool GameManager::attGiftpackEnable() {
    return platform().GetRemoteBool("attGiftpackEnable", false);
}
int GameManager::attGiftpackRewardCount() {
    return platform().GetRemoteAmount("attGiftpackRewardCount", 300, 0);
}
int GameManager::attGiftpackMaxDisplayTimes() {
    return platform().GetRemoteInt("attGiftpackMaxDisplayTimes", 3);
}
bool GameManager::attAppStoreReview() {
    // The one switch in this group that is on when the remote configuration says nothing.
    return platform().GetRemoteBool("attAppStoreReview", true);
}
bool GameManager::attInduce() {
    return platform().GetRemoteBool("attInduce", false);
}
int GameManager::airdropRewardCount() {
    // A floor of 1 means a remote 0 is refused and the default 60 is used instead.
    return platform().GetRemoteAmount("airdropRewardCount", 60, 1);
}
bool GameManager::facebookFansEnable() {
    return platform().GetRemoteBool("facebookFansEnable", false);
}
std::string GameManager::facebookFansUrl() {
    return platform().GetRemoteString("facebookFansUrl", MC_FACEBOOK_FANS_URL);
}
int GameManager::facebookFansRewardCount() {
    return platform().GetRemoteAmount("facebookFansRewardCount", 300, 0);
}
int GameManager::gameRewardGetfreeMultiple() {
    return platform().GetRemoteInt("gameRewardGetfreeMultiple", 4);
}
int GameManager::getfreeGemRewardMultiple() {
    return platform().GetRemoteInt("getfreeGemRewardMultiple", 2);
}
int GameManager::getfreeGemRewardCount() {
    return platform().GetRemoteAmount("getfreeGemRewardCount", 50, 1);
}
int GameManager::signinGetfreeMultiple() {
    return platform().GetRemoteInt("signinGetfreeMultiple", 3);
}
