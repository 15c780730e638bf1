/*
 * Lists the five columns of an urgent task row in a static array, which keeps the returned span
 * valid.
 */
#include "data/tables/urgent_task_template.h"

std::span<const tables::Column<UrgentTaskTemplate>> UrgentTaskTemplate::Columns() {
    using Row = UrgentTaskTemplate;
    static constexpr tables::Column<Row> kColumns[] = {
        TABLE_COLUMN(icon), TABLE_COLUMN(description), TABLE_COLUMN(gemRewardCount),
        TABLE_COLUMN(type), TABLE_COLUMN(value),
    };
    return kColumns;
}
