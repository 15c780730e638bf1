/*
 * Pairs a task's data with the table name and column list that describe it; untouched fields stay
 * empty, 0 or None.
 */
#pragma once
// One daily task.
#include <span>
#include <string>
#include <string_view>

#include "data/tables/table.h"

struct TaskTemplate : tables::Table<TaskTemplate> {
    static constexpr std::string_view kName = "TaskTemplate";
    static std::span<const tables::Column<TaskTemplate>> Columns();

    std::string description;
    int gemRewardCount = 0;
    TaskType type = TaskType::None;
    int value = 0;
};
