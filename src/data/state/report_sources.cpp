// Stand-in until the campaign, shop and challenge managers are part of the player state: the saved
// values they keep, read straight from the store.
#include "data/state/report_sources.h"

#include "data/state/game_manager.h"

namespace report_sources {

int PlayTimes() {
    return GameManager::store().GetInt("gamePlayTimes", 0);
}

std::string CurrentLevelTypeName() {
    return {};
}

int CurrentLevelFailedTimes() {
    return GameManager::store().GetInt("failedTimes_" + std::to_string(PlayTimes()), 0);
}

std::string SelectedWeaponKey() {
    return {};
}

int SelectedWeaponLevel() {
    return 0;
}

std::string SelectedMotorKey() {
    return {};
}

int SelectedMotorLevel() {
    return 0;
}

int ChallengeLevelIndex() {
    return GameManager::store().GetInt("challengeLevelIndex", 0);
}

int ChallengeFailedTimes() {
    return GameManager::store().GetInt("ChallengefailedTimes_" + std::to_string(ChallengeLevelIndex()), 0);
}

}  // namespace report_sources
