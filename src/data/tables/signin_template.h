/*
 * Pairs an icon with weapon, motorcycle, coin and gem rewards, where a reward reference points at
 * the other table's own row.
 */
#pragma once
// One day of the sign-in calendar, in table order.
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "data/tables/table.h"

struct MotorcycleTemplate;
struct WeaponTemplate;

struct SigninTemplate : tables::Table<SigninTemplate> {
    static constexpr std::string_view kName = "SigninTemplate";
    static std::span<const tables::Column<SigninTemplate>> Columns();

    std::string icon;
    // First entry of weaponRewardList; null when the cell names no key or its first key has no
    // row.
    WeaponTemplate* weaponReward = nullptr;
    std::vector<WeaponTemplate*> weaponRewardList;
    MotorcycleTemplate* motorReward = nullptr;
    std::vector<MotorcycleTemplate*> motorRewardList;
    int coinRewardCount = 0;
    int gemRewardCount = 0;
};
