// Read through the managers; before Init (no configuration) they are not made, and the reports carry
// the neutral values.
#include "data/state/report_sources.h"

#include "data/state/challenge_manager.h"
#include "data/state/game_manager.h"
#include "data/state/shop_data_motorcycle.h"
#include "data/state/shop_data_weapon.h"
#include "data/state/shop_manager.h"
#include "data/state/theme_manager.h"
#include "data/tables/level_template.h"
#include "data/tables/motorcycle_template.h"
#include "data/tables/table_enums.h"
#include "data/tables/weapon_template.h"

namespace report_sources {
namespace {

// Testing config first keeps a report sent before Init quiet, since asking for the manager then
// would log an error.
ThemeManager* Campaign() {
    return GameManager::config ? ThemeManager::Instance() : nullptr;
}

// The first call after Init may build the ShopManager, whose constructor can store a default
// selection, so reading a report value is not always free of writes.
ShopManager* Shop() {
    return GameManager::config ? ShopManager::Instance() : nullptr;
}

}  // namespace

int PlayTimes() {
    const ThemeManager* campaign = Campaign();
    return campaign ? campaign->playTimes : 0;
}

std::string CurrentLevelTypeName() {
    const ThemeManager* campaign = Campaign();
    if (!campaign || !campaign->currentLevel) return {};
    const int type = static_cast<int>(campaign->currentLevel->type);
    const auto& names = tables::EnumInfo<LevelType>::members;
    // The enum value serves as an index into the name list. With three names, 2 gives the last one
    // and 3 gives "None", which stays distinct from the empty string returned when there is no
    // current level.
    return type >= 0 && type < static_cast<int>(names.size()) ? std::string(names[size_t(type)]) : "None";
}

int CurrentLevelFailedTimes() {
    const ThemeManager* campaign = Campaign();
    // 0 covers both a level not failed yet and a missing campaign.
    return campaign ? campaign->currentLevelfailedTimes() : 0;
}

std::string SelectedWeaponKey() {
    const ShopManager* shop = Shop();
    const ShopDataWeapon* item = shop ? shop->selectedWeapon() : nullptr;
    return item ? item->key : std::string();
}

int SelectedWeaponLevel() {
    const ShopManager* shop = Shop();
    const ShopDataWeapon* item = shop ? shop->selectedWeapon() : nullptr;
    // Items are constructed at level 1 or higher, so a 0 in the report points to a missing shop or
    // selection.
    return item ? item->level : 0;
}

std::string SelectedMotorKey() {
    const ShopManager* shop = Shop();
    const ShopDataMotorcycle* item = shop ? shop->selectedMotorcycle() : nullptr;
    return item ? item->key : std::string();
}

int SelectedMotorLevel() {
    const ShopManager* shop = Shop();
    const ShopDataMotorcycle* item = shop ? shop->selectedMotorcycle() : nullptr;
    return item ? item->level : 0;
}

int ChallengeLevelIndex() {
    // Same guard as Campaign() and Shop(), written in place because both challenge readers are the
    // only users.
    const ChallengeManager* challenge = GameManager::config ? ChallengeManager::instance() : nullptr;
    return challenge ? challenge->levelIndex() : 0;
}

int ChallengeFailedTimes() {
    const ChallengeManager* challenge = GameManager::config ? ChallengeManager::instance() : nullptr;
    return challenge ? challenge->currentLevelfailedTimes() : 0;
}

}  // namespace report_sources
