/*
 * Lists the exchange offers as columns: two weapons, each followed by its price, then a reward and
 * a price for coins and for gems.
 */
#include "data/tables/activity_exchange_template.h"

#include "data/tables/weapon_template.h"

std::span<const tables::Column<ActivityExchangeTemplate>> ActivityExchangeTemplate::Columns() {
    using Row = ActivityExchangeTemplate;
    // Static, since the returned span only points at the array.
    static constexpr tables::Column<Row> kColumns[] = {
        TABLE_REFERENCE(weapon),     TABLE_COLUMN(weaponPrice), TABLE_REFERENCE(weapon02),
        TABLE_COLUMN(weaponPrice02), TABLE_COLUMN(coinReward),  TABLE_COLUMN(coinPrice),
        TABLE_COLUMN(gemReward),     TABLE_COLUMN(gemPrice),
    };
    return kColumns;
}
