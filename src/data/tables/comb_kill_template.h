#pragma once
// One banner of the combo-kill display, one row per combo count; has language variants.
#include <span>
#include <string>
#include <string_view>

#include "data/tables/table.h"

struct CombKillTemplate : tables::Table<CombKillTemplate> {
    static constexpr std::string_view kName = "CombKillTemplate";
    static std::span<const tables::Column<CombKillTemplate>> Columns();

    std::string icon;
    std::string numbericon;
    std::string soundKey;
};
