/*
 * Lists the seven number columns of a weapon attribute row. The array is static constexpr, so the
 * returned span can be kept after the call.
 */
#include "data/tables/weapon_attribute_template.h"

std::span<const tables::Column<WeaponAttributeTemplate>> WeaponAttributeTemplate::Columns() {
    using Row = WeaponAttributeTemplate;
    static constexpr tables::Column<Row> kColumns[] = {
        TABLE_COLUMN(refValue),       TABLE_COLUMN(upgradeCoinCost), TABLE_COLUMN(ATK),
        TABLE_COLUMN(modelScale),     TABLE_COLUMN(attackDistance),  TABLE_COLUMN(attackTimes),
        TABLE_COLUMN(attackInterval),
    };
    return kColumns;
}
