#pragma once
// The static facade of the player's state and the game's shared services: start-up (Init), the local
// time base, currencies, sign-in, the New-Year attempts, guide flags and gift-pack counters (all saved
// at once in the key-value store), the global time scale, texts, compact numbers, race rewards,
// steering sensitivity and the remote tunables.
//
// Properties read with their name and write with Set + the name: GameManager::coin() reads the balance,
// GameManager::SetCoin(120) stores it; a write-only one (guideFirstTrial) has only the Set form.
//
// The services it works with (store, local clock, engine, platform, reports, random source) are
// injected with SetServices; what is left unset comes from the current engine (its KeyValueStore),
// the device clock, the installed platform (GamePlatform::Installed, the application frame's), the
// game's global generator and the analytics (AnalyticsReports). The bridge's services (ads, analytics,
// the rating prompt, the task manager's host) always come from the installed platform, and what the
// player state shows from the installed presentation (GamePresentation). Nothing of the player's state,
// nor any manager, may be used before Init: such a use logs an error and answers a neutral value (0,
// false, none).
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "data/state/ads_placement.h"
#include "data/state/ads_tag.h"
#include "data/state/composite_format.h"
#include "data/state/player_store.h"
#include "engine/core/event.h"
#include "engine/core/process_reset.h"

namespace engine {
class Engine;
class Node;
class KeyValueStore;
class Random;
}  // namespace engine

class GamePlatform;
class GameReports;
class LocalClock;
struct MainTemplate;
struct MotorcycleAttributeTemplate;
struct MotorcycleTemplate;
struct QualityTemplate;
struct WeaponAttributeTemplate;
struct WeaponTemplate;

class GameManager {
public:
    GameManager() = delete;

    // Each may stay null: see the file comment. None is owned.
    struct Services {
        engine::KeyValueStore* store = nullptr;
        const LocalClock* clock = nullptr;
        engine::Engine* engine = nullptr;
        GamePlatform* platform = nullptr;
        GameReports* reports = nullptr;
        engine::Random* random = nullptr;
    };
    static void SetServices(const Services& services);
    // Back to a process that never ran Init: no services, no config, no subscribers, the managers
    // made since dropped (through AtResetForTests).
    static void ResetForTests();
    static void AtResetForTests(std::function<void()> reset);

    enum class eTrackGuideType {
        trialstick = 1,
        getstick = 2,
        buystick = 3,
        usestick = 4,
        upgradestick = 5,
        clickchallenge = 6,
        clicknewyear = 7
    };
    enum class eTrackClickButtonType {
        signin = 1,
        task = 2,
        weapon = 3,
        motor = 4,
        rate_unlike = 5,
        rate_like = 6,
        redeemcode = 7,
        ceremony = 8,
        challenge = 9,
        challengenow = 10,
        newyear = 11,
        airdrop = 12,
        trackset = 13,
        trackcollect = 14,
        copyQQ = 15,
        homefb = 16,
        fbcollect = 17
    };

    // --- Start-up ---
    // Once per process: the text rewrite of the edition, the first launch, the A/B group, config and
    // the sign-in state. A second call is logged and does nothing.
    static void Init();
    // Init has run and config is set: the managers of the player's state may be made. Otherwise logs
    // an error naming `who` and answers false.
    static bool CheckInitialized(std::string_view who);
    static bool initialized();

    // A row of the tables, which the process reset frees: set from outside Init (a test), it still goes.
    static inline engine::ProcessStatic<MainTemplate*> config{nullptr};
    static inline int64_t firstLaunchTicks = 0;
    static inline bool justClickFacebookFansUrl = false;
    static inline int sSigninTimes = 0;
    static inline int64_t sNextSigninTime = 0;
    static inline bool sNeedRealNameVerified = false;

    static inline engine::Event<int> onCoinChanged;
    static inline engine::Event<int> onGemChanged;
    static inline engine::Event<int> onFlagChanged;
    static inline engine::Event<> onSensitivityChanged;
    static inline engine::Event<> onSignin;
    static inline engine::Event<> onRealNameVerifiedStateChanged;  // never raised

    // --- Time base (local clock) ---
    static int64_t nowTicks();
    static int64_t nowTime();        // seconds
    static int nowDay();             // day number
    static int64_t nextDay00Time();  // next local midnight, seconds
    static bool isPlayIn24hours();

    // --- Currencies: each write saves, then raises its event with the new balance ---
    static int coin();
    static void SetCoin(int value);
    static int gem();
    static void SetGem(int value);
    static int flag();
    static void SetFlag(int value);
    // type: the source label of the report. Counts are 64-bit, so that a multiple times a reward
    // saturates at the int limit of the balance instead of wrapping; a negative count is refused, logged.
    static void AddCoin(int64_t count, std::string_view type);
    static void AddGem(int64_t count, std::string_view type);
    static void AddFlag(int64_t count, std::string_view type);
    // Callers test the balance first; one that spends more than there is is logged and the balance
    // stops at 0.
    static void ReduceCoin(int64_t count, std::string_view type);
    static void ReduceGem(int64_t count, std::string_view type);
    static void ReduceFlag(int64_t count, std::string_view type);

    // --- Sign-in ---
    static int signinTimes();
    static void SetSigninTimes(int value);
    static int signinRemainingTimes();
    static bool canSignin();

    // --- New-Year attempts ---
    static int64_t newyearChallengeTime();
    static void SetNewyearChallengeTime(int64_t value);
    static int64_t newyearRemainChallengeTimes();
    static int64_t newyearRecoverCountdown();
    static bool isFullChallengeTimes();
    // Spends one attempt; with none left it changes nothing and logs.
    static void UseChallenge();
    static void ClearChallengeTime();
    static int newyearLotteryTimes();
    static void SetNewyearLotteryTimes(int value);
    static int newyearBeastCurrentLevelfailedTimes();
    static void SetNewyearBeastCurrentLevelfailedTimes(int value);

    // --- Flags and counters ---
    static bool needRevenge();
    static void SetNeedRevenge(bool value);
    static int qqGiftpackDisplayTimes();
    static void SetQqGiftpackDisplayTimes(int value);
    static bool qqGiftpackQQGroupNumberHasCopied();
    // Every write reports copyQQ and shows "@30013", whatever the value.
    static void SetQqGiftpackQQGroupNumberHasCopied(bool value);
    static int attGiftpackDisplayTimes();
    static void SetAttGiftpackDisplayTimes(int value);
    static bool attGiftpackRewardsGetted();
    static void SetAttGiftpackRewardsGetted(bool value);
    static bool facebookFansRewardGetted();
    static void SetFacebookFansRewardGetted(bool value);
    // Today's keys: fresh again after local midnight.
    static bool dailyAirdropQQGiftpackShowed();
    static void SetDailyAirdropQQGiftpackShowed(bool value);
    static bool dailyAirdropATTGiftpackShowed();
    static void SetDailyAirdropATTGiftpackShowed(bool value);
    // The rating question when its rule allows, then callback once (at once when it does not ask).
    static void RateInGame(std::function<void()> callback);
    static int RateInGameTimes();
    static void SetRateInGameTimes(int value);
    static int LastRateInGameDay();
    static void SetLastRateInGameDay(int value);
    static int playInterstitialAdTimes();
    static void SetPlayInterstitialAdTimes(int value);
    static int playRewardsVideoTimes();
    static void SetPlayRewardsVideoTimes(int value);
    static bool needRealNameVerified() { return sNeedRealNameVerified; }

    // Guide flags: true while the step is pending; stored inverted (1 = done); every write reports.
    static void SetGuideFirstTrial(bool value);
    static bool guideFirstTrialGet();
    static void SetGuideFirstTrialGet(bool value);
    static bool guideFirstBuy();
    static void SetGuideFirstBuy(bool value);
    static bool guideFirstUse();
    static void SetGuideFirstUse(bool value);
    static bool guideFirstUpgrade();
    static void SetGuideFirstUpgrade(bool value);
    static bool guideFirstClickChallenge();
    static void SetGuideFirstClickChallenge(bool value);
    static bool guideFirstClickNewyearBeast();
    static void SetGuideFirstClickNewyearBeast(bool value);

    // --- Ads: the placements (ads_tag.h) and their reports ---
    using eAdsTag = ::eAdsTag;
    using eTrackAdBehavior = ::eTrackAdBehavior;
    using eTrack_ad_position_type = ::eTrack_ad_position_type;
    // One ad event through Track: "ad_type", "rit_id", "ad_position", "ad_position_type" and, when not
    // empty, "result".
    static void TrackAd(eTrackAdBehavior behavior, eAdsTag adsTag, std::string_view result);
    static eTrack_ad_position_type AdsTag2AdType(eAdsTag tag);
    static std::string AdType2Description(eTrack_ad_position_type type);

    // The pacing of one placement, from the remote keys under the player's A/B value (game_manager_ads.cpp).
    class AdsControlInformation {
    public:
        // Built-in values, then the remote ones, then today's full quota stored (saved by
        // InitAdsControlInformation): every build refills it.
        explicit AdsControlInformation(eAdsTag tag);

        eAdsTag tag = eAdsTag::none;
        bool open = true;
        int maxTimes = 99999;
        int cdSeconds = 60;
        int openLevel = 5;
        std::string name;  // A/B value + "_" + placement name

        // The store key of today's quota: name + day number.
        std::string days() const;
        int dayRemainTimes() const;
        void SetDayRemainTimes(int value);
    };
    // One record per placement in value order, rebuilt by InitAdsControlInformation.
    static inline std::vector<AdsControlInformation> AdsCIs;
    static inline eAdsTag sLastPlayAdsTag = eAdsTag::none;
    // Unscaled seconds since launch; both clocks start at 0.
    static inline double sLastInterstitialAdTime = 0;
    static inline double sLastNativeAdTime = 0;
    static inline bool sNativeAdShowed = false;

    static void InitAdsControlInformation();
    // The placement's record; none (logged) before the table is built or for a tag outside it.
    static AdsControlInformation* AdsCI(eAdsTag tag);
    static bool CanPlayRewardsVideoAds(eAdsTag adsTag);
    // callback(reward earned), once; may be empty.
    static void PlayRewardsVideoAds(eAdsTag adsTag, std::function<void(bool)> callback);
    // callback runs once, at once when no ad is shown; may be empty.
    static void PlayInterstitialAd(eAdsTag adsTag, std::function<void()> callback);
    // Always at the bottom.
    static void ShowBanner();
    // window: the panel's root node, may be none.
    static void ShowNativeAd(engine::Node* window, eAdsTag adTag);
    static void HideNativeAd();
    static void OnADWasClicked();
    static void ResetInterstitialAdTime();
    // Unscaled seconds since the engine started.
    static double unscaledTime();

    // --- Analytics (game_manager_track.cpp) ---
    enum class eTrackActivityType { signin = 1, task = 2 };
    enum class EndPlayType { incomplete = 0, success = 1, fail = 2 };
    // Insertion-ordered; a key written again keeps its place.
    using TrackParams = nlohmann::ordered_json;

    // With a token: only the token event, no parameters at all. Without: "play_lev", "ectype_name",
    // "ABT" and "AppTag" join the caller's map (replacing entries of those names).
    // parameters may be none; with a token they are ignored either way.
    static void Track(std::string_view eventName, const TrackParams* parameters, std::string_view eventToken);
    static void Track(std::string_view eventName, TrackParams parameters);
    static void Track(std::string_view eventName, std::string_view key, TrackParams value);
    static void Track(std::string_view eventName);
    // The token of the bridge's channel (android_glimt: by main row, "1001" .. "1004").
    static void TrackWithEventToken(std::string_view eventName, std::string_view iOS_appstore_eventToken,
                                    std::string_view android_gp_eventToken,
                                    std::string_view glimt1001_eventToken,
                                    std::string_view glimt1003_eventToken,
                                    std::string_view glimt1004_eventToken,
                                    std::string_view glimt1002_eventToken,
                                    std::string_view iOS_inland_eventToken,
                                    std::string_view android_middleeast_eventToken);
    static void TrackActivity(eTrackActivityType type, std::string_view reward_name, int reward_num,
                              std::string_view ext);
    // duration in seconds, percentage 0..1, rank from 0.
    static void TrackEndPlay(EndPlayType endPlayType, float duration, int kill_num, float percentage,
                             int rank, std::string_view deathType, int continueTimes,
                             std::string_view behavior, int leveldiamond, int multipleCoin, int levelEndCoin);
    static void TrackEndPlay_Incomplete(float duration, int kill_num, float percentage, int rank,
                                        int continueTimes);
    static void TrackChallengeEndPlay(bool success, float duration, int kill_num, float percentage, int rank,
                                      std::string_view deathType, int continueTimes,
                                      std::string_view behavior);
    static void TrackNewyearEndPlay(bool success, float duration, float percentage, int continueTimes,
                                    std::string_view behavior);
    // type: the item type's name ("weapon", "motor").
    static void TrackGetEqu(std::string_view type, std::string_view key, const QualityTemplate* quality,
                            std::string_view method);
    // The milestones of the first 24 hours, for the counts after their increments (nothing for other
    // counts or later): completed interstitials, paid rewarded ads, and the level now to be played.
    static void TrackInterstitialMilestone(int count);
    static void TrackRewardMilestone(int count);
    static void TrackLevelMilestone(int nextLevel);
    // "duration": seconds rounded half up; "percentage": "{0}%" of the truncated hundredths.
    static int DurationOf(float duration);
    static std::string PercentageOf(float percentage);

    // --- Effects by resource name (game_manager_effects.cpp) ---
    // "Effect/" + name + "/" + name under parent (the top of the scene without one).
    static engine::Node* PlayEffect(std::string_view name, engine::Node* parent);
    // Destroyed after delayDestroy seconds of game time when that is above 0.
    static engine::Node* PlayITOEffectByPath(std::string_view path, engine::Node* parent, float delayDestroy);
    static engine::Node* PlayITOEffect(std::string_view name, engine::Node* parent, float delayDestroy);
    static engine::Node* PlayWeaponEffect(std::string_view name, engine::Node* parent, float delayDestroy);
    // Sound "1010" and the effect at path flying from begin to end; gone after 2 s.
    static engine::Node* PlayFlyEffect(std::string_view path, engine::Node* begin, engine::Node* end);
    // To the currency bar's icon; nothing without a bar.
    static void FlyCoinFrom(engine::Node* begin);
    static void FlyGemFrom(engine::Node* begin);
    static void FlyFlagFrom(engine::Node* begin);
    // "Effect/flash/flash" under parent, emitting from the surface of parent's mesh.
    static engine::Node* PlayFlash(engine::Node* parent);
    // Particle systems at or below node that simulate in world space simulate in customSimulationSpace.
    static void TranslateEffectSimulationWorldToCustom(engine::Node* node,
                                                       engine::Node* customSimulationSpace);
    // The pointing finger "Spine/finger" under parent, drawn above the rest of the UI; the caller destroys
    // it.
    static engine::Node* ShowFingerHint(engine::Node* parent);

    // --- Reports (to the injected GameReports) ---
    static void TrackGetCoins(std::string_view coinType, std::string_view method, int count, int left);
    static void TrackCostCoins(std::string_view coinType, std::string_view method, int count, int left);
    static void TrackGuide(eTrackGuideType step);
    static void TrackClickButton(eTrackClickButtonType button);

    // --- Time scale (the tween "SetTimeScale", on unscaled time) ---
    static void SetTimeScale(float timeScale, float duration, float delay);
    static void KillTimeScale();

    // --- Texts: the text table's row, formatted, then shaped for right-to-left editions ---
    // A key the table lacks answers the key itself (logged once).
    static std::string GetText(std::string_view key);
    static std::string GetText(std::string_view key, const FormatArgs& args);
    static std::string GetTextWithAppendText(std::string_view key, std::string_view appendText,
                                             const FormatArgs& args);
    // rank from 0.
    static std::string GetRank(int rank);
    static std::string GetTimeLimitDescription();
    static std::string KM(int64_t n);

    // --- Race rewards (coins) ---
    static int GetDefeatPlayerRewards(int count);
    static int GetRankRewards(int rank);
    static int GetRewards(int count, int rank);
    // The attribute's place in the template's list; 0 when it is not there.
    static int GetAttributeIndex(const WeaponTemplate* weapon, const WeaponAttributeTemplate* attribute);
    static int GetAttributeIndex(const MotorcycleTemplate* motorcycle,
                                 const MotorcycleAttributeTemplate* attribute);

    // --- Steering sensitivity ---
    static float sensitivityFactor();
    // Clamped to 0..1, saved, then onSensitivityChanged.
    static void SetSensitivityFactor(float value);
    static float sensitivityValue();

    // --- National day (always on) ---
    static bool isInNationalDay() { return true; }
    static bool hasNationalDayActivity() { return true; }
    static int64_t remainingNationalDayTime() { return 999999999; }
    static std::string nationalDayCountdownString();

    // --- Remote tunables (read at each access, with these defaults) ---
    static bool ratingsGuide();
    static bool qqGiftpackEnable();
    static std::string qqGiftpackQQGroupNumber();
    static int qqGiftpackRewardCount();
    static int qqGiftpackMaxDisplayTimes();
    static bool attGiftpackEnable();
    static int attGiftpackRewardCount();
    static int attGiftpackMaxDisplayTimes();
    static bool attAppStoreReview();
    static bool attInduce();
    static int airdropRewardCount();
    static bool facebookFansEnable();
    static std::string facebookFansUrl();
    static int facebookFansRewardCount();
    static int gameRewardGetfreeMultiple();
    static int getfreeGemRewardMultiple();
    static int getfreeGemRewardCount();
    static int signinGetfreeMultiple();

    // The injected services, or their stand-ins.
    static PlayerStore store();
    static const LocalClock& clock();
    static GamePlatform& platform();
    static GameReports& reports();
    static engine::Engine* engine();
    static engine::Random& random();

private:
    static bool ConfigReady(std::string_view what);
    static int Balance(std::string_view key, int (*fallback)(const MainTemplate&));
    static void StoreBalance(std::string_view key, int value, const engine::Event<int>& changed);
    static void Grant(std::string_view key, std::string_view reported, int64_t count, std::string_view type,
                      int (*get)(), void (*set)(int));
    static void Spend(std::string_view key, std::string_view reported, int64_t count, std::string_view type,
                      int (*get)(), void (*set)(int));
    static bool GuidePending(std::string_view key);
    static void CompleteGuide(std::string_view key, bool pending, eTrackGuideType step);
};
