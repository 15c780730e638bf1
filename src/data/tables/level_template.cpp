/*
 * Lists a level's columns, with references to the in-race task, the rivals and the boss; the
 * includes supply those row types, which the header only forward-declares.
 */
#include "data/tables/level_template.h"

#include "data/tables/ai_template.h"
#include "data/tables/boss_template.h"
#include "data/tables/urgent_task_template.h"

std::span<const tables::Column<LevelTemplate>> LevelTemplate::Columns() {
    using Row = LevelTemplate;
    static constexpr tables::Column<Row> kColumns[] = {
        TABLE_COLUMN(type),    TABLE_COLUMN(recommend),     TABLE_COLUMN(gemReward),
        TABLE_COLUMN(tips),    TABLE_REFERENCE(urgentTask), TABLE_COLUMN(curvedMap),
        TABLE_COLUMN(resPath), TABLE_REFERENCE(ai),         TABLE_REFERENCE(boss),
    };
    return kColumns;
}
