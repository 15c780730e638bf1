/*
 * Gathers the cost and combat numbers of a single upgrade step, with the name and columns of their
 * table; each number starts at zero.
 */
#pragma once
// One upgrade level of a weapon.
#include <span>
#include <string>
#include <string_view>

#include "data/tables/table.h"

struct WeaponAttributeTemplate : tables::Table<WeaponAttributeTemplate> {
    static constexpr std::string_view kName = "WeaponAttributeTemplate";
    static std::span<const tables::Column<WeaponAttributeTemplate>> Columns();

    int refValue = 0;
    int upgradeCoinCost = 0;
    int ATK = 0;
    float modelScale = 0.f;
    float attackDistance = 0.f;
    int attackTimes = 0;
    float attackInterval = 0.f;
};
