/*
 * Converts a JSON table source into the separator-joined text that ForEachRow reads.
 * ConvertTableSource finds the table, checks the document's shape, turns each row into a key
 * followed by one cell per column, joins the cells, and finally splits the result again to prove
 * that it reads back unchanged. The column list from the registry decides both cell order and
 * accepted types. The first problem ends the conversion with a message naming the file and, where
 * known, the row and column, so no partial text is returned.
 */
#include "data/tables/table_source.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <optional>
#include <set>
#include <vector>

#include <nlohmann/json.hpp>

#include "data/tables/table_cells.h"
#include "data/tables/table_registry.h"

namespace tables {

namespace {

using nlohmann::json;

std::string Quoted(std::string_view s) {
    return "'" + std::string(s) + "'";
}

// A cell's text, or what is wrong with the value.
struct Cell {
    std::string text;
    // Empty means success; text may be empty in either case, so callers must test this field.
    std::string error;
};

// Joins keys with "," as ReferenceKeys expects: ["a", "b"] becomes "a,b". An empty array gives an
// empty cell, which reads back as no references.
Cell KeyList(const json& value) {
    std::vector<std::string> keys;
    if (value.is_string()) {
        keys.push_back(value.get<std::string>());
    } else if (value.is_array()) {
        for (const json& item : value) {
            if (!item.is_string())
                return {{}, "expects a key or a list of keys (JSON string or array of strings)"};
            keys.push_back(item.get<std::string>());
        }
    } else {
        return {{}, "expects a key or a list of keys (JSON string or array of strings)"};
    }
    std::string out;
    for (const std::string& key : keys) {
        // ReferenceKeys would cut a key at its comma and drop an empty one, so the list would read
        // back differently.
        if (key.empty() || key.find(',') != std::string::npos)
            return {{}, "key " + Quoted(key) + " cannot be referenced (empty or holds ',')"};
        if (!out.empty()) out += ',';
        out += key;
    }
    return {out, {}};
}

// Stricter than the cell readers: the JSON type must match the column kind, so the string "5" is
// refused for an int column.
Cell ConvertCell(const json& value, const ColumnInfo& column) {
    switch (column.kind) {
        case CellKind::Text:
            if (!value.is_string()) return {{}, "expects a text (JSON string)"};
            return {value.get<std::string>(), {}};
        case CellKind::Int: {
            if (!value.is_number_integer()) return {{}, "expects an int (JSON integer)"};
            // The library stores non-negative parsed integers as unsigned. They are compared as
            // such because a huge one would wrap in int64_t and could pass; 2147483648 is refused
            // here.
            if (value.is_number_unsigned()
                    ? value.get<uint64_t>() > uint64_t(std::numeric_limits<int32_t>::max())
                    : (value.get<int64_t>() < std::numeric_limits<int32_t>::min() ||
                       value.get<int64_t>() > std::numeric_limits<int32_t>::max()))
                return {{}, "is outside the 32-bit int range"};
            return {value.dump(), {}};
        }
        case CellKind::Float: {
            if (!value.is_number()) return {{}, "expects a number"};
            // Integers are valid for a float column and keep their digits, so 2 is written as "2".
            if (value.is_number_integer()) return {value.dump(), {}};
            double v = value.get<double>();
            if (!std::isfinite(v) || std::fabs(v) > std::numeric_limits<float>::max())
                return {{}, "is outside the float range"};
            char buf[64];
            // Writes the shortest form that reads back as the same double, with "." in every
            // locale: 0.1 becomes "0.1". The result is not null-terminated, hence the explicit
            // end.
            auto res = std::to_chars(buf, buf + sizeof buf, v);
            return {std::string(buf, res.ptr), {}};
        }
        case CellKind::Bool:
            if (!value.is_boolean()) return {{}, "expects true or false"};
            return {value.get<bool>() ? "true" : "false", {}};
        case CellKind::Enum: {
            // Only names are accepted here, although ParseEnum also reads numbers.
            if (!value.is_string()) return {{}, "expects a member name of " + std::string(column.target)};
            std::string name = value.get<std::string>();
            if (std::find(column.members.begin(), column.members.end(), name) == column.members.end())
                return {{}, "has no member " + Quoted(name) + " in " + std::string(column.target)};
            return {name, {}};
        }
        case CellKind::Reference:
            return KeyList(value);
        case CellKind::Skipped:
            break;
    }
    return {{}, {}};
}

SourceResult Fail(std::string error) {
    return SourceResult{false, {}, std::move(error)};
}

}  // namespace

// On success the text is filled and the error empty. An empty "rows" array also succeeds and gives
// an empty text, which ForEachRow reports as a table without rows.
SourceResult ConvertTableSource(std::string_view resourceName, std::string_view source,
                                std::string_view file) {
    const std::string where(file);
    const TableEntry* table = FindTable(resourceName);
    if (!table) return Fail(where + ": no table or language variant is named " + Quoted(resourceName));
    const std::vector<ColumnInfo> columns = table->columns();

    json doc;
    try {
        doc = json::parse(source);
    } catch (const json::exception& e) {
        return Fail(where + ": " + e.what());
    }
    // The object check comes first because the later lookups by name need an object.
    if (!doc.is_object() || !doc.contains("rows") || !doc["rows"].is_array())
        return Fail(where + ": expects an object with a \"rows\" array");
    // "comment" is let through and otherwise ignored; other names are refused, so a misspelt
    // member does not vanish silently.
    for (const auto& item : doc.items())
        if (item.key() != "rows" && item.key() != "comment")
            return Fail(where + ": unknown top-level member " + Quoted(item.key()));

    std::vector<std::vector<std::string>> rows;
    std::set<std::string, std::less<>> keys;
    size_t index = 0;
    for (const json& row : doc["rows"]) {
        // Counted from 1 and used in messages until the row's key is known.
        ++index;
        const std::string rowAt = where + ": row " + std::to_string(index);
        if (!row.is_object()) return Fail(rowAt + " is not an object");
        // An absent key and an empty string give the same message; a key of another type passes on
        // to the next check.
        if (!row.contains("key") || (row["key"].is_string() && row["key"].get<std::string>().empty()))
            return Fail(rowAt + ": missing key");
        if (!row["key"].is_string()) return Fail(rowAt + ": the key is not a JSON string");
        const std::string key = row["key"].get<std::string>();
        const std::string keyAt = where + ": row " + Quoted(key);
        // Refused here because loading would keep the first row and drop the later one.
        if (!keys.insert(key).second) return Fail(keyAt + ": duplicate key");

        for (const auto& member : row.items()) {
            if (member.key() == "key") continue;
            bool known = std::any_of(columns.begin(), columns.end(), [&](const ColumnInfo& c) {
                // Skipped columns have an empty name, so without the kind test a member named ""
                // would match one.
                return c.kind != CellKind::Skipped && c.name == member.key();
            });
            if (!known)
                return Fail(keyAt + " column " + Quoted(member.key()) + ": " + std::string(table->name) +
                            " has no such column");
        }
        // The key is cell 0, which puts columns[i] in cells[i + 1].
        std::vector<std::string> cells{key};
        for (const ColumnInfo& column : columns) {
            // The empty cell holds the place so that later columns do not shift. The reader takes
            // it without a warning as empty text, 0, false, None or no reference.
            if (column.kind == CellKind::Skipped || !row.contains(column.name)) {
                cells.emplace_back();
                continue;
            }
            // Indexing a const JSON object requires that the member exists, which the contains
            // check above ensures.
            Cell cell = ConvertCell(row[std::string(column.name)], column);
            if (!cell.error.empty())
                return Fail(keyAt + " column " + Quoted(column.name) + ": " + cell.error);
            cells.push_back(std::move(cell.text));
        }
        rows.push_back(std::move(cells));
    }

    std::string text;
    for (const auto& cells : rows) {
        // Keys are never empty, so the text is empty only before the first row, and no separator
        // follows the last one.
        if (!text.empty()) text += kRowSeparator;
        for (size_t i = 0; i < cells.size(); ++i) {
            if (i) text += kCellSeparator;
            text += cells[i];
        }
    }
    // A text that holds or meets a separator would read back as other cells: refuse it.
    const std::vector<std::string_view> readRows = Split(text, kRowSeparator);
    for (size_t r = 0; r < rows.size(); ++r) {
        // Separators can also form across a border: the cell "x%^" before an empty cell is written
        // as "x%^%^%" and reads back as "x" and "^%". A row that is missing after the split
        // compares as an empty list and fails too.
        const std::vector<std::string_view> readCells =
            r < readRows.size() ? Split(readRows[r], kCellSeparator) : std::vector<std::string_view>{};
        if (std::equal(readCells.begin(), readCells.end(), rows[r].begin(), rows[r].end())) continue;
        std::string column = "key";
        // Walks from right to left, so the leftmost cell with a "%" is the one named; c - 1 undoes
        // the shift caused by the key.
        for (size_t c = rows[r].size(); c-- > 0;)
            if (rows[r][c].find('%') != std::string::npos)
                column = c ? std::string(columns[c - 1].name) : "key";
        return Fail(where + ": row " + Quoted(rows[r][0]) + " column " + Quoted(column) +
                    ": the text cannot be written in the table format (it holds or meets a separator)");
    }
    return SourceResult{true, std::move(text), {}};
}

}  // namespace tables
