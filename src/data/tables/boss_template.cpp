/*
 * Lists a boss's columns: type, model path, drive height, road half-width, maxHP and the reference
 * to its attack stages.
 */
#include "data/tables/boss_template.h"

#include "data/tables/boss_attribute_template.h"

std::span<const tables::Column<BossTemplate>> BossTemplate::Columns() {
    using Row = BossTemplate;
    static constexpr tables::Column<Row> kColumns[] = {
        TABLE_COLUMN(type),          TABLE_COLUMN(modelPath), TABLE_COLUMN(driveHeight),
        TABLE_COLUMN(halfRoadWidth), TABLE_COLUMN(maxHP),     TABLE_REFERENCE(attribute),
    };
    return kColumns;
}
