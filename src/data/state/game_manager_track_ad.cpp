// GameManager: the ad reports and the position types they carry.
#include <array>
#include <string>

#include <nlohmann/json.hpp>

#include "data/state/analytics_settings.h"
#include "data/state/game_manager.h"
#include "engine/core/log.h"

namespace {

// The label of position type n sits in slot n - 1, so the order here has to follow the enum's
// values from 1 to 12.
constexpr std::array<std::string_view, 12> kPositionLabels = {"抽奖",     "复活",     "多倍奖励", "体力获取",
                                                              "解锁物品", "解锁关卡", "加速",     "升级物品",
                                                              "跳过",     "保留进度", "每日任务", "分享"};

bool ReportedAsInterstitial(GameManager::eAdsTag tag) {
    // inter_newyear_end is reported as a rewarded ad, as the service's dashboards expect.
    return tag == GameManager::eAdsTag::inter_end || tag == GameManager::eAdsTag::inter_challenge_end;
}

}  // namespace

GameManager::eTrack_ad_position_type GameManager::AdsTag2AdType(eAdsTag tag) {
    return AdsPlacementOf(tag).positionType;
}

std::string GameManager::AdType2Description(eTrack_ad_position_type type) {
    const int i = static_cast<int>(type);
    // Type 1 reads slot 0 and type 12 the last one; anything outside gives an empty label. The
    // upper bound follows the array's size.
    return i >= 1 && i <= static_cast<int>(kPositionLabels.size())
               ? std::string(kPositionLabels[size_t(i - 1)])
               : std::string();
}

void GameManager::TrackAd(eTrackAdBehavior behavior, eAdsTag adsTag, std::string_view result) {
    // One flag picks both the ad type and the rit id, so the two cannot disagree in a report.
    const bool inter = ReportedAsInterstitial(adsTag);
    TrackParams p = TrackParams::object();
    p["ad_type"] = inter ? "inter" : "rv";
    p["rit_id"] = inter ? analytics_settings::InterstitialRitId() : analytics_settings::OtherRitId();
    p["ad_position"] = AdsTagName(adsTag);
    p["ad_position_type"] = AdType2Description(AdsTag2AdType(adsTag));
    // Without a result the key is left out instead of being sent empty.
    if (!result.empty()) p["result"] = result;
    LOG_DEBUG("ads") << TrackAdBehaviorName(behavior) << " ad_position=" << AdsTagName(adsTag)
                     << (result.empty() ? "" : " result=") << result;
    // The behavior supplies the event's name; Track adds the envelope before sending.
    Track(TrackAdBehaviorName(behavior), std::move(p));
}
