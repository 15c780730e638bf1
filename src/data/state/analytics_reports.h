#pragma once
// The player state's reports as analytics events through GameManager::Track: what GameManager sends
// its reports to unless a test injects another sink.
#include "data/state/game_reports.h"

class AnalyticsReports : public GameReports {
public:
    void TrackGetCoins(std::string_view coinType, std::string_view method, int count, int left) override;
    void TrackCostCoins(std::string_view coinType, std::string_view method, int count, int left) override;
    void TrackGuide(int guideId, std::string_view guideName) override;
    void TrackClickButton(int buttonId, std::string_view buttonName) override;
};
