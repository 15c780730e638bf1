// GameManager: the ad facade. Every network ad goes through here, paced per placement by a record of
// remote values under the player's A/B value: an open switch, a daily quota, a cooldown and the levels
// to finish first.
#include <algorithm>
#include <string>

#include "core/ab_test_manager.h"
#include "data/state/game_manager.h"
#include "data/state/game_platform.h"
#include "data/state/game_presentation.h"
#include "data/state/report_sources.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/node.h"

namespace {

// Decides whether an ad may run for a placement, starts it on the platform bridge and books the
// outcome. InitAdsControlInformation fills a table of pacing records, and the play and show
// methods look theirs up, check the switch and today's quota, and take one unit before the ad is
// handed over. Full-screen ads finish in a callback that, on success, restarts the shared
// interstitial clock and raises a stored counter. The native card has its own clock and shown
// flag, and hiding it asks for the banner again.
constexpr const char* kSceneDescribeKey = "rit_scene_describe";

using Tag = GameManager::eAdsTag;
using Behavior = GameManager::eTrackAdBehavior;

// The installed platform's ads; none (logged) without an application object.
GamePlatform* AdBridge(Tag tag) {
    GamePlatform& bridge = GamePlatform::Installed();
    if (bridge.hasBridge()) return &bridge;
    LOG_DEBUG("ads") << "no application object: no ad for " << AdsTagName(tag);
    return nullptr;
}

// The ad starts: the quota unit goes, and the native side learns the position type.
void StartAd(GameManager::AdsControlInformation& record, GamePlatform& bridge, Tag tag) {
    // The unit goes before the outcome is known, so an interrupted ad still costs one. Callers
    // have checked that at least one is left, which keeps the count from going below 0.
    record.SetDayRemainTimes(record.dayRemainTimes() - 1);
    // OnADWasClicked gets no tag and reports against this one, so it is set before the bridge is
    // asked to show anything.
    GameManager::sLastPlayAdsTag = tag;
    bridge.SetKeyValue2NativeCode(kSceneDescribeKey,
                                  std::to_string(static_cast<int>(GameManager::AdsTag2AdType(tag))));
    GameManager::TrackAd(Behavior::gt_ad_show, tag, "");
}

// The difference is taken in double and narrowed afterwards, so a long uptime costs no precision.
// The test is strict: with a cooldown of 30, a gap of exactly 30 seconds refuses and 30.5 passes.
bool CooledDown(double since, int cdSeconds) {
    return static_cast<float>(GameManager::unscaledTime() - since) > static_cast<float>(cdSeconds);
}

}  // namespace

// --- Pacing records ---

GameManager::AdsControlInformation::AdsControlInformation(eAdsTag adsTag) : tag(adsTag) {
    const std::string id = ABTestManager::abtValue() + "_" + std::string(AdsTagName(adsTag));
    const GamePlatform& remote = platform();
    open = remote.GetRemoteBool(id + "_open", open);
    maxTimes = remote.GetRemoteInt(id + "_maxTimes", maxTimes);
    cdSeconds = remote.GetRemoteInt(id + "_cdSeconds", cdSeconds);
    openLevel = remote.GetRemoteInt(id + "_openLevel", openLevel);
    // Must be set before days() is called below, because the day key is built from it.
    name = id;
    // Every build restores today's full quota (each start, each remote answer). The table's build
    // saves all of them at once.
    store().PutInt(days(), maxTimes);
}

// The day number is part of the key, so a new day reads a key not written yet and dayRemainTimes
// falls back to maxTimes without a reset step.
std::string GameManager::AdsControlInformation::days() const {
    return name + std::to_string(nowDay());
}

int GameManager::AdsControlInformation::dayRemainTimes() const {
    const std::string key = days();
    const int stored = store().GetInt(key, maxTimes);
    // With maxTimes 5, a stored 9 becomes 5 and a stored -1 becomes 0. The inner max keeps the
    // bounds in order when maxTimes is negative, since std::clamp is undefined for reversed
    // bounds.
    const int kept = std::clamp(stored, 0, std::max(0, maxTimes));
    if (kept != stored) {
        // Above the quota it would grant ads the pacing refuses; the fallback is stored so it is said once.
        LOG_WARN("ads") << "the stored " << key << " " << stored << " is outside 0.." << maxTimes << "; "
                        << kept << " is used instead";
        store().PutInt(key, kept);
    }
    return kept;
}

void GameManager::AdsControlInformation::SetDayRemainTimes(int value) {
    store().SetInt(days(), value);
}

// Records are added in tag order, so an index equals its tag value, which AdsCI relies on.
// Clearing destroys the old records, so a pointer from AdsCI must not be kept across a rebuild.
void GameManager::InitAdsControlInformation() {
    AdsCIs.clear();
    AdsCIs.reserve(kAdsTagCount);
    for (int i = 0; i < kAdsTagCount; ++i)
        AdsCIs.emplace_back(static_cast<eAdsTag>(i));
    store().Save();
}

GameManager::AdsControlInformation* GameManager::AdsCI(eAdsTag tag) {
    const int i = static_cast<int>(tag);
    if (i >= 0 && i < static_cast<int>(AdsCIs.size())) return &AdsCIs[size_t(i)];
    LOG_ERROR("ads") << "no pacing record for placement " << i
                     << (AdsCIs.empty() ? " (the table is built by GameManager::Init)" : "");
    return nullptr;
}

double GameManager::unscaledTime() {
    engine::Engine* e = engine();
    return e ? e->time().unscaledTime() : 0.0;
}

// A completed rewarded video calls this too, so a player who has just watched one gets no
// interstitial until that placement's cooldown has passed.
void GameManager::ResetInterstitialAdTime() {
    sLastInterstitialAdTime = unscaledTime();
}

// --- Rewarded videos ---

bool GameManager::CanPlayRewardsVideoAds(eAdsTag adsTag) {
    GamePlatform* bridge = AdBridge(adsTag);
    if (!bridge || !bridge->IsIncentivizedAdAvailable()) return false;
    // Only the switch and the quota count here; cdSeconds and openLevel do not hold back a
    // rewarded video.
    const AdsControlInformation* record = AdsCI(adsTag);
    return record && record->open && record->dayRemainTimes() > 0;
}

// On a refusal the callback gets false at once; otherwise it gets the verdict last, after the
// counters and the tracking. An empty callback is allowed.
void GameManager::PlayRewardsVideoAds(eAdsTag adsTag, std::function<void(bool)> callback) {
    TrackAd(eTrackAdBehavior::gt_ad_button_click, adsTag, "");
    if (!CanPlayRewardsVideoAds(adsTag)) {
        if (callback) callback(false);
        platform().ShowTip(GetText("@15001"));
        TrackAd(eTrackAdBehavior::gt_ad_show_end, adsTag, "failed");
        return;
    }
    GamePlatform& bridge = GamePlatform::Installed();
    // CanPlayRewardsVideoAds has just found both a bridge and a record, so the pointer needs no
    // second check.
    StartAd(*AdsCI(adsTag), bridge, adsTag);
    // Answered once: a bridge that calls twice must not pay twice.
    auto answered = std::make_shared<bool>(false);
    bridge.ShowIncentivizedAdForTag(
        std::string(AdsTagName(adsTag)), [adsTag, callback, answered](bool success) {
            // The flag is set before the callback runs, so a second verdict raised from inside the
            // callback is ignored too.
            if (*answered) {
                LOG_WARN("ads") << "a second verdict for " << AdsTagName(adsTag) << " is ignored";
                return;
            }
            *answered = true;
            if (success) {
                ResetInterstitialAdTime();
                TrackAd(eTrackAdBehavior::gt_ad_show_end, adsTag, "success");
                const int count = playRewardsVideoTimes() + 1;
                SetPlayRewardsVideoTimes(count);
                TrackRewardMilestone(count);
            } else {
                platform().ShowTip(GetText("@15002"));
                TrackAd(eTrackAdBehavior::gt_ad_show_end, adsTag, "interrupt");
            }
            if (callback) callback(success);
        });
}

// --- Interstitials ---

void GameManager::PlayInterstitialAd(eAdsTag adsTag, std::function<void()> callback) {
    GamePlatform* bridge = AdBridge(adsTag);
    // The record is looked up only when an interstitial is available, so a null record covers no
    // bridge, no ad and no table entry alike.
    AdsControlInformation* record = bridge && bridge->IsInterstitialAdAvailable() ? AdsCI(adsTag) : nullptr;
    const bool allowed = record && record->open && record->dayRemainTimes() >= 1 &&
                         CooledDown(sLastInterstitialAdTime, record->cdSeconds) &&
                         report_sources::PlayTimes() >= record->openLevel;
    if (!allowed) {
        TrackAd(eTrackAdBehavior::gt_ad_show_end, adsTag, "failed");
        // The callback carries no result and must run on a refusal as well, or the caller's flow
        // would stop here.
        if (callback) callback();
        return;
    }
    StartAd(*record, *bridge, adsTag);
    auto answered = std::make_shared<bool>(false);
    bridge->ShowInterstitialAd([adsTag, callback, answered](bool shown) {
        if (*answered) return;
        *answered = true;
        // The bridge had none after all: no cooldown, no count, and said so.
        if (shown) {
            ResetInterstitialAdTime();
            TrackAd(eTrackAdBehavior::gt_ad_show_end, adsTag, "success");
            const int count = playInterstitialAdTimes() + 1;
            SetPlayInterstitialAdTimes(count);
            TrackInterstitialMilestone(count);
        } else {
            TrackAd(eTrackAdBehavior::gt_ad_show_end, adsTag, "failed");
        }
        if (callback) callback();
    });
}

// --- Banner and native cards ---

void GameManager::ShowBanner() {
    GamePlatform* bridge = AdBridge(eAdsTag::banner_game);
    if (!bridge) return;
    // The old banner goes before the checks, so a closed switch or a spent quota does not leave it
    // on the screen.
    bridge->HideBanner();
    AdsControlInformation* record = AdsCI(eAdsTag::banner_game);
    if (!record || !record->open || record->dayRemainTimes() <= 0) return;
    record->SetDayRemainTimes(record->dayRemainTimes() - 1);
    bridge->ShowBanner(false);
}

void GameManager::ShowNativeAd(engine::Node* window, eAdsTag adTag) {
    GamePlatform* bridge = AdBridge(adTag);
    if (!bridge || !bridge->IsNativeAdReady()) return;
    AdsControlInformation* record = AdsCI(adTag);
    if (!record || report_sources::PlayTimes() < record->openLevel || !record->open) return;
    if (record->dayRemainTimes() <= 0) return;
    // This cooldown runs from the moment the last card was hidden, not from when it was shown.
    if (!CooledDown(sLastNativeAdTime, record->cdSeconds)) return;

    record->SetDayRemainTimes(record->dayRemainTimes() - 1);
    const bool end = adTag == eAdsTag::native_end;
    GamePresentation& shown = GamePresentation::Installed();
    // The result card's offset follows the canvas scale: at 1.5 it is 1.5 * 270 = 405. Other
    // placements pass 0.
    bridge->ShowNativeAd(end ? static_cast<int>(shown.RootCanvasScale() * 270.f) : 0);
    bridge->HideBanner();
    // The panel goes up; on the result card its buttons go below the card.
    shown.MakeRoomForNativeCard(window, end);
    sNativeAdShowed = true;
}

// May be called with no card up: the clock then stays as it is, while the native hide and the
// banner request still go out.
void GameManager::HideNativeAd() {
    if (sNativeAdShowed) {
        sLastNativeAdTime = unscaledTime();
        sNativeAdShowed = false;
    }
    if (GamePlatform* bridge = AdBridge(eAdsTag::native_end)) bridge->HideNativeAd();
    ShowBanner();
}

void GameManager::OnADWasClicked() {
    TrackAd(eTrackAdBehavior::gt_ad_click, sLastPlayAdsTag, "");
}
