/*
 * Lists the reminder table's single column, the key of its text.
 */
#include "data/tables/message_template.h"

std::span<const tables::Column<MessageTemplate>> MessageTemplate::Columns() {
    using Row = MessageTemplate;
    static constexpr tables::Column<Row> kColumns[] = {
        TABLE_COLUMN(text),
    };
    return kColumns;
}
