/*
 * Gives each platform and region pair a theme pointer and a list of theme pointers, null and empty
 * until something fills them. The pointers are raw, so destroying a row does not destroy the
 * themes it points to.
 */
#pragma once
// The campaign's theme order per store region.
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "data/tables/table.h"

struct ThemeTemplate;

struct ThemeListTemplate : tables::Table<ThemeListTemplate> {
    static constexpr std::string_view kName = "ThemeListTemplate";
    static std::span<const tables::Column<ThemeListTemplate>> Columns();

    ThemeTemplate* iOS_inland = nullptr;
    std::vector<ThemeTemplate*> iOS_inlandList;
    ThemeTemplate* iOS_oversea = nullptr;
    std::vector<ThemeTemplate*> iOS_overseaList;
    ThemeTemplate* Android_inland = nullptr;
    std::vector<ThemeTemplate*> Android_inlandList;
    ThemeTemplate* Android_oversea = nullptr;
    std::vector<ThemeTemplate*> Android_overseaList;
};
