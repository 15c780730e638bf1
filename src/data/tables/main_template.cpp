/*
 * Links one configuration to the tables it plays from, by references alone, and chooses the active
 * configuration. A lookup by key comes first and the first row second, so an unknown key still
 * yields a configuration.
 */
#include "data/tables/main_template.h"

#include "data/tables/activity_challenge_template.h"
#include "data/tables/activity_exchange_template.h"
#include "data/tables/constant_template.h"
#include "data/tables/motorcycle_template.h"
#include "data/tables/newyear_lottery_template.h"
#include "data/tables/theme_list_template.h"
#include "data/tables/weapon_template.h"
#include "engine/core/log.h"

std::span<const tables::Column<MainTemplate>> MainTemplate::Columns() {
    using Row = MainTemplate;
    static constexpr tables::Column<Row> kColumns[] = {
        TABLE_REFERENCE(newyearLottery),    TABLE_REFERENCE(constant),         TABLE_REFERENCE(themes),
        TABLE_REFERENCE(activityChallenge), TABLE_REFERENCE(activityExchange), TABLE_REFERENCE(TrialWeapon),
        TABLE_REFERENCE(Shop_Weapon),       TABLE_REFERENCE(Shop_Motorcycle),
    };
    return kColumns;
}

MainTemplate* MainTemplate::ActiveRow(std::string_view key) {
    if (MainTemplate* row = Dic().Find(key)) return row;
    std::vector<MainTemplate*> rows = Lis();
    // Calling front() on an empty vector is undefined, so an empty table leaves here with null,
    // which callers must be ready for.
    if (rows.empty()) {
        LOG_ERROR("tables") << "MainTemplate has no rows, there is no active configuration";
        return nullptr;
    }
    // Logged as information, not as an error: a table with a single row serves every key.
    LOG_INFO("tables") << "MainTemplate has no row '" << key << "', using the first row '"
                       << rows.front()->key << "'";
    return rows.front();
}
