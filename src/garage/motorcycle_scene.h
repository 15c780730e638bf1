#pragma once
// The vehicle garage scene. Only what the race needs of it so far: the scene's name and the item it
// opens on, set before the switch, and the day of its last visit (written by the scene when it opens).
#include "data/state/game_manager.h"

class ShopDataMotorcycle;

class MotorcycleScene {
public:
    static constexpr const char* kSceneName = "MotorcycleScene";
    static constexpr const char* kLastEnterDaysKey = "motorcyclescene_lastenterdays";
    static int lastEnterDays() { return GameManager::store().GetInt(kLastEnterDaysKey, 0); }
    static inline ShopDataMotorcycle* selected = nullptr;
};
