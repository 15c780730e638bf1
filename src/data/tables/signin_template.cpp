/*
 * Maps the cells after the key to fields by position, so the entries must stay in the order in
 * which the table text holds its cells.
 */
#include "data/tables/signin_template.h"

#include "data/tables/motorcycle_template.h"
#include "data/tables/weapon_template.h"

std::span<const tables::Column<SigninTemplate>> SigninTemplate::Columns() {
    using Row = SigninTemplate;
    static constexpr tables::Column<Row> kColumns[] = {
        TABLE_COLUMN(icon),           TABLE_REFERENCE(weaponReward),
        TABLE_REFERENCE(motorReward), TABLE_COLUMN(coinRewardCount),
        TABLE_COLUMN(gemRewardCount),
    };
    return kColumns;
}
