#pragma once
// The readable source form of a table (content/tables-src/<ResourceName>.json), turned into the table
// text the game reads. Authoring mistakes stop the conversion with the file, row key and column.
#include <string>
#include <string_view>

namespace tables {

struct SourceResult {
    bool ok = false;
    std::string text;   // the table text, when ok
    std::string error;  // what is wrong and where, when not
};

// `resourceName` picks the columns: a table's name, or a language variant of it ("StringTemplate_French").
// `file` only names the source in messages.
SourceResult ConvertTableSource(std::string_view resourceName, std::string_view json, std::string_view file);

}  // namespace tables
