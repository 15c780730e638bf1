/*
 * Names the four theme references as columns; theme_template.h completes the type the header only
 * declares, and the static array keeps the returned span valid.
 */
#include "data/tables/theme_list_template.h"

#include "data/tables/theme_template.h"

std::span<const tables::Column<ThemeListTemplate>> ThemeListTemplate::Columns() {
    using Row = ThemeListTemplate;
    static constexpr tables::Column<Row> kColumns[] = {
        TABLE_REFERENCE(iOS_inland),
        TABLE_REFERENCE(iOS_oversea),
        TABLE_REFERENCE(Android_inland),
        TABLE_REFERENCE(Android_oversea),
    };
    return kColumns;
}
