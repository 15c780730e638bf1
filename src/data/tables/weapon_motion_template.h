#pragma once
// One attack animation; the key is the animator state the rider cross-fades to.
#include <span>
#include <string>
#include <string_view>

#include "data/tables/table.h"

struct WeaponMotionTemplate : tables::Table<WeaponMotionTemplate> {
    static constexpr std::string_view kName = "WeaponMotionTemplate";
    static std::span<const tables::Column<WeaponMotionTemplate>> Columns();

    bool mirror = false;
    bool weaponMirror = false;
    float attackTriggerDelay = 0.f;
};
