/*
 * Lists the quality table's columns: R, G, B, a description and a level, in a static array.
 */
#include "data/tables/quality_template.h"

std::span<const tables::Column<QualityTemplate>> QualityTemplate::Columns() {
    using Row = QualityTemplate;
    static constexpr tables::Column<Row> kColumns[] = {
        TABLE_COLUMN(R), TABLE_COLUMN(G), TABLE_COLUMN(B), TABLE_COLUMN(description), TABLE_COLUMN(level),
    };
    return kColumns;
}
