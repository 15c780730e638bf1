/*
 * Holds a hat as its model path alone; rival rows point to hats through their hat field and
 * hatList.
 */
#pragma once
// A rider hat.
#include <span>
#include <string>
#include <string_view>

#include "data/tables/table.h"

struct HatTemplate : tables::Table<HatTemplate> {
    static constexpr std::string_view kName = "HatTemplate";
    static std::span<const tables::Column<HatTemplate>> Columns();

    std::string modelPath;
};
