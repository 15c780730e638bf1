/*
 * Lists the hat table's single column, the path of the model.
 */
#include "data/tables/hat_template.h"

std::span<const tables::Column<HatTemplate>> HatTemplate::Columns() {
    using Row = HatTemplate;
    static constexpr tables::Column<Row> kColumns[] = {
        TABLE_COLUMN(modelPath),
    };
    return kColumns;
}
