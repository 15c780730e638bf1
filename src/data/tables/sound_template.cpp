/*
 * Binds four cells to the sound fields by position, so reordering entries would load the wrong
 * cells.
 */
#include "data/tables/sound_template.h"

std::span<const tables::Column<SoundTemplate>> SoundTemplate::Columns() {
    using Row = SoundTemplate;
    static constexpr tables::Column<Row> kColumns[] = {
        TABLE_COLUMN(ClipPath),
        TABLE_COLUMN(Delay),
        TABLE_COLUMN(volume),
        TABLE_COLUMN(IsLoop),
    };
    return kColumns;
}
