#pragma once
// What the analytics envelope and the end-of-play reports read of the campaign, the shop and the
// challenge run.
#include <string>

namespace report_sources {

// Campaign levels finished.
int PlayTimes();
// The current campaign level's type name ("bonus", "boss", "normal"); empty without one.
std::string CurrentLevelTypeName();
int CurrentLevelFailedTimes();
// Template keys and levels of the selected gear; empty and 0 without a selection.
std::string SelectedWeaponKey();
int SelectedWeaponLevel();
std::string SelectedMotorKey();
int SelectedMotorLevel();
int ChallengeLevelIndex();
int ChallengeFailedTimes();

}  // namespace report_sources
