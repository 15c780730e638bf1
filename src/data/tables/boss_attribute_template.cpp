/*
 * Lists the columns of a boss's attack stage: the effect, the attack and combo values, the rocket
 * interval and the distance to keep. None refers to another table.
 */
#include "data/tables/boss_attribute_template.h"

std::span<const tables::Column<BossAttributeTemplate>> BossAttributeTemplate::Columns() {
    using Row = BossAttributeTemplate;
    static constexpr tables::Column<Row> kColumns[] = {
        TABLE_COLUMN(triggerEffect),          TABLE_COLUMN(ATK),           TABLE_COLUMN(attackCD),
        TABLE_COLUMN(attackMinComb),          TABLE_COLUMN(attackMaxComb), TABLE_COLUMN(attackCombInterval),
        TABLE_COLUMN(generateRocketInterval), TABLE_COLUMN(keepDistance),
    };
    return kColumns;
}
