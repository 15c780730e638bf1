/*
 * Gives each key an R, G and B number, a description and a level, all zero or empty until a row is
 * parsed.
 */
#pragma once
// Quality grade of a vehicle or weapon.
#include <span>
#include <string>
#include <string_view>

#include "data/tables/table.h"

struct QualityTemplate : tables::Table<QualityTemplate> {
    static constexpr std::string_view kName = "QualityTemplate";
    static std::span<const tables::Column<QualityTemplate>> Columns();

    int R = 0;
    int G = 0;
    int B = 0;
    std::string description;
    int level = 0;
};
