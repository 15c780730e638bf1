#pragma once
// A return-reminder notification; its text is a key of the text table.
#include <span>
#include <string>
#include <string_view>

#include "data/tables/table.h"

struct MessageTemplate : tables::Table<MessageTemplate> {
    static constexpr std::string_view kName = "MessageTemplate";
    static std::span<const tables::Column<MessageTemplate>> Columns();

    std::string text;
};
