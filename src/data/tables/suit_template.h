/*
 * Ties a key to one texture path, which stays empty when the row's cell is empty.
 */
#pragma once
// A rider skin.
#include <span>
#include <string>
#include <string_view>

#include "data/tables/table.h"

struct SuitTemplate : tables::Table<SuitTemplate> {
    static constexpr std::string_view kName = "SuitTemplate";
    static std::span<const tables::Column<SuitTemplate>> Columns();

    std::string texPath;
};
