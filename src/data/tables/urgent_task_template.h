/*
 * Keeps a mission's icon, text, gem count, type and value together with the table name and column
 * list; a default row has type None and zero numbers.
 */
#pragma once
// One urgent mission a level can carry.
#include <span>
#include <string>
#include <string_view>

#include "data/tables/table.h"

struct UrgentTaskTemplate : tables::Table<UrgentTaskTemplate> {
    static constexpr std::string_view kName = "UrgentTaskTemplate";
    static std::span<const tables::Column<UrgentTaskTemplate>> Columns();

    std::string icon;
    std::string description;
    int gemRewardCount = 0;
    UrgentTaskType type = UrgentTaskType::None;
    int value = 0;
};
