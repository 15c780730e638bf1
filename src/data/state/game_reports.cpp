/*
 * Empty bodies let an implementation override just the reports it wants; the rest vanish silently.
 */
#include "data/state/game_reports.h"

void GameReports::TrackGetCoins(std::string_view, std::string_view, int, int) {}
void GameReports::TrackCostCoins(std::string_view, std::string_view, int, int) {}
void GameReports::TrackGuide(int, std::string_view) {}
void GameReports::TrackClickButton(int, std::string_view) {}
