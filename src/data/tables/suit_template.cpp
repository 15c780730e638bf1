/*
 * Maps the one cell after the key to texPath, copied without trimming.
 */
#include "data/tables/suit_template.h"

std::span<const tables::Column<SuitTemplate>> SuitTemplate::Columns() {
    using Row = SuitTemplate;
    static constexpr tables::Column<Row> kColumns[] = {
        TABLE_COLUMN(texPath),
    };
    return kColumns;
}
