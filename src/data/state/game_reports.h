#pragma once
// Where the player state's analytics reports go (currency gains and spendings, guide steps, button
// clicks). The analytics layer implements it; the base drops every report.
#include <string_view>

class GameReports {
public:
    virtual ~GameReports() = default;

    // coinType "coin", "diamond" or "flag"; method the source label; left the balance after the change.
    virtual void TrackGetCoins(std::string_view coinType, std::string_view method, int count, int left);
    virtual void TrackCostCoins(std::string_view coinType, std::string_view method, int count, int left);
    virtual void TrackGuide(int guideId, std::string_view guideName);
    virtual void TrackClickButton(int buttonId, std::string_view buttonName);
};
