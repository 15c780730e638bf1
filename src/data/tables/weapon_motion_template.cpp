/*
 * Lists the three columns of a weapon motion row, held in a static array so the returned span
 * stays valid.
 */
#include "data/tables/weapon_motion_template.h"

std::span<const tables::Column<WeaponMotionTemplate>> WeaponMotionTemplate::Columns() {
    using Row = WeaponMotionTemplate;
    static constexpr tables::Column<Row> kColumns[] = {
        TABLE_COLUMN(mirror),
        TABLE_COLUMN(weaponMirror),
        TABLE_COLUMN(attackTriggerDelay),
    };
    return kColumns;
}
