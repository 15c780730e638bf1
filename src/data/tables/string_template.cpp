/*
 * Maps the one cell after the key to text, copied without trimming.
 */
#include "data/tables/string_template.h"

std::span<const tables::Column<StringTemplate>> StringTemplate::Columns() {
    using Row = StringTemplate;
    static constexpr tables::Column<Row> kColumns[] = {
        TABLE_COLUMN(text),
    };
    return kColumns;
}
