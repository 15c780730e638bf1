/*
 * Turns the player state's reports into analytics events: each method fills a JSON object and
 * hands it to GameManager::Track under a fixed event name. Nothing is kept between calls, so they
 * may come in any order.
 */
#include "data/state/analytics_reports.h"

#include <nlohmann/json.hpp>

#include "data/state/game_manager.h"

namespace {

// Shared by gains and costs, so both events carry the same four keys. The count goes out as given:
// 5 coins spent are coin_num 5, and the event name alone tells the direction.
GameManager::TrackParams Coins(std::string_view coinType, std::string_view method, int count, int left) {
    GameManager::TrackParams p = GameManager::TrackParams::object();
    p["coin_type"] = coinType;
    p["method"] = method;
    p["coin_num"] = count;
    p["coin_left"] = left;
    return p;
}

}  // namespace

void AnalyticsReports::TrackGetCoins(std::string_view coinType, std::string_view method, int count,
                                     int left) {
    GameManager::Track("gt_get_coins", Coins(coinType, method, count, left));
}

void AnalyticsReports::TrackCostCoins(std::string_view coinType, std::string_view method, int count,
                                      int left) {
    GameManager::Track("gt_cost_coins", Coins(coinType, method, count, left));
}

void AnalyticsReports::TrackGuide(int guideId, std::string_view guideName) {
    GameManager::TrackParams p = GameManager::TrackParams::object();
    p["guide_id"] = guideId;
    p["guide_name"] = guideName;
    GameManager::Track("gt_guide", std::move(p));
}

void AnalyticsReports::TrackClickButton(int buttonId, std::string_view buttonName) {
    GameManager::TrackParams p = GameManager::TrackParams::object();
    p["button_id"] = buttonId;
    p["button_name"] = buttonName;
    GameManager::Track("gt_all_button_click", std::move(p));
}
