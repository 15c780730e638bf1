#pragma once
// Every table in load order (by class name, letter case ignored), with its columns and its language
// variants, for the loader and the table generator.
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "data/tables/table_columns.h"

namespace tables {

struct LanguageVariant {
    std::string_view word;    // the chosen language word
    std::string_view suffix;  // appended to the table's name: "_Chinese"
};

struct TableEntry {
    std::string_view name;
    std::vector<ColumnInfo> (*columns)();
    void (*setText)(std::string text);
    void (*reset)();
    std::span<const LanguageVariant> variants;

    // The resource this table reads for a language word: a variant, else the base resource.
    std::string ResourceFor(std::string_view word) const;
};

std::span<const TableEntry> AllTables();
// By table name; also by a variant's resource name ("StringTemplate_French"). Null when unknown.
const TableEntry* FindTable(std::string_view resourceName);

}  // namespace tables
