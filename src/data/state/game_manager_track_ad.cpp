// Stand-in for the ad reports: the analytics layer gives TrackAd its parameters and sends the event;
// until then the report is one log line, so ad buttons can already be watched.
#include <string>

#include "data/state/game_manager.h"
#include "engine/core/log.h"

void GameManager::TrackAd(eTrackAdBehavior behavior, eAdsTag adsTag, std::string_view result) {
    std::string line =
        std::string(TrackAdBehaviorName(behavior)) + " ad_position=" + std::string(AdsTagName(adsTag));
    if (!result.empty()) line += " result=" + std::string(result);
    LOG_INFO("ads") << line;
}
