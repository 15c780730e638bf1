/*
 * Describes a theme row as eight plain columns and one reference, level; level_template.h supplies
 * the full LevelTemplate, and the static array backs the returned span after the call.
 */
#include "data/tables/theme_template.h"

#include "data/tables/level_template.h"

std::span<const tables::Column<ThemeTemplate>> ThemeTemplate::Columns() {
    using Row = ThemeTemplate;
    static constexpr tables::Column<Row> kColumns[] = {
        TABLE_COLUMN(name),        TABLE_COLUMN(skybox),
        TABLE_COLUMN(enableStamp), TABLE_COLUMN(defaultTireEffect),
        TABLE_COLUMN(fogR),        TABLE_COLUMN(fogG),
        TABLE_COLUMN(fogB),        TABLE_COLUMN(icon),
        TABLE_REFERENCE(level),
    };
    return kColumns;
}
