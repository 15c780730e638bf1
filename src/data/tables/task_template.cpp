/*
 * Lists the four columns of a task row in a static constexpr array, so the returned span outlives
 * the call.
 */
#include "data/tables/task_template.h"

std::span<const tables::Column<TaskTemplate>> TaskTemplate::Columns() {
    using Row = TaskTemplate;
    static constexpr tables::Column<Row> kColumns[] = {
        TABLE_COLUMN(description),
        TABLE_COLUMN(gemRewardCount),
        TABLE_COLUMN(type),
        TABLE_COLUMN(value),
    };
    return kColumns;
}
