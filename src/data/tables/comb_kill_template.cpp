/*
 * Lists the three text columns of a combo banner: icon, number icon and sound key.
 */
#include "data/tables/comb_kill_template.h"

std::span<const tables::Column<CombKillTemplate>> CombKillTemplate::Columns() {
    using Row = CombKillTemplate;
    static constexpr tables::Column<Row> kColumns[] = {
        TABLE_COLUMN(icon),
        TABLE_COLUMN(numbericon),
        TABLE_COLUMN(soundKey),
    };
    return kColumns;
}
