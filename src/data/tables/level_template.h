/*
 * Describes a level by its type, recommendation, tips, resource paths and gem reward, and links it
 * to the task, rival and boss tables. The links start as null pointers with empty lists.
 */
#pragma once
// One level of a theme.
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "data/tables/table.h"

struct AITemplate;
struct BossTemplate;
struct UrgentTaskTemplate;

struct LevelTemplate : tables::Table<LevelTemplate> {
    static constexpr std::string_view kName = "LevelTemplate";
    static std::span<const tables::Column<LevelTemplate>> Columns();

    LevelType type = LevelType::None;
    RecommendType recommend = RecommendType::None;
    int gemReward = 0;
    std::string tips;
    // Null until set; UrgentTask accepts a null row and then counts nothing.
    UrgentTaskTemplate* urgentTask = nullptr;
    std::vector<UrgentTaskTemplate*> urgentTaskList;
    std::string curvedMap;
    std::string resPath;
    AITemplate* ai = nullptr;
    std::vector<AITemplate*> aiList;
    BossTemplate* boss = nullptr;
    std::vector<BossTemplate*> bossList;
};
