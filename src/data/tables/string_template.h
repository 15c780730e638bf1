#pragma once
// A user-visible text by key ("@" and digits); has language variants.
#include <span>
#include <string>
#include <string_view>

#include "data/tables/table.h"

struct StringTemplate : tables::Table<StringTemplate> {
    static constexpr std::string_view kName = "StringTemplate";
    static std::span<const tables::Column<StringTemplate>> Columns();

    std::string text;
};
