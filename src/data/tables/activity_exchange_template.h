/*
 * Holds the exchange offers side by side in one row: two weapons, coins and gems, each with a
 * price of its own. Until a row is filled, amounts are 0 and weapon references null.
 */
#pragma once
// The offers bought with the event currency (flags).
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "data/tables/table.h"

struct WeaponTemplate;

struct ActivityExchangeTemplate : tables::Table<ActivityExchangeTemplate> {
    static constexpr std::string_view kName = "ActivityExchangeTemplate";
    static std::span<const tables::Column<ActivityExchangeTemplate>> Columns();

    WeaponTemplate* weapon = nullptr;
    std::vector<WeaponTemplate*> weaponList;
    int weaponPrice = 0;
    WeaponTemplate* weapon02 = nullptr;
    std::vector<WeaponTemplate*> weapon02List;
    int weaponPrice02 = 0;
    int coinReward = 0;
    int coinPrice = 0;
    int gemReward = 0;
    int gemPrice = 0;
};
