/*
 * Holds a theme's look and its links to levels, as one pointer and a list. The pointers are raw
 * and level starts null; destroying a row does not delete its levels.
 */
#pragma once
// One theme (world) of levels.
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "data/tables/table.h"

struct LevelTemplate;

struct ThemeTemplate : tables::Table<ThemeTemplate> {
    static constexpr std::string_view kName = "ThemeTemplate";
    static std::span<const tables::Column<ThemeTemplate>> Columns();

    std::string name;  // not read
    std::string skybox;
    bool enableStamp = false;
    std::string defaultTireEffect;
    int fogR = 0;
    int fogG = 0;
    int fogB = 0;
    std::string icon;
    LevelTemplate* level = nullptr;
    std::vector<LevelTemplate*> levelList;
};
