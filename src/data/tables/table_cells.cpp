/*
 * Cuts table text into rows and cells and turns single cells into values. ForEachRow splits the
 * text by row, then by cell, and hands the key and its cells to a callback; the column readers
 * then use the parse functions, which answer with no value instead of a default. The pieces are
 * views into the caller's text, so that text must outlive them and a callback must copy what it
 * keeps. Problems are logged and loading goes on.
 */
#include "data/tables/table_cells.h"

#include <cctype>

#include "engine/core/log.h"

namespace tables {

namespace {

// Text made up of blanks alone gives an empty view, which the number and bool readers then refuse.
std::string_view TrimSpace(std::string_view s) {
    constexpr std::string_view kSpace = " \t\n\v\f\r";
    size_t b = s.find_first_not_of(kSpace);
    if (b == std::string_view::npos) return {};
    return s.substr(b, s.find_last_not_of(kSpace) - b + 1);
}

// from_chars takes "-" but not "+", and takes "inf"/"nan", which are no decimal numbers.
std::string_view NumberBody(std::string_view cell, bool& ok) {
    std::string_view s = TrimSpace(cell);
    // "+5" becomes "5", while "+-5" is emptied so that it fails instead of being read as -5.
    if (!s.empty() && s.front() == '+') {
        s.remove_prefix(1);
        if (!s.empty() && s.front() == '-') s = {};
    }
    size_t first = (!s.empty() && s.front() == '-') ? 1 : 0;
    // After an optional minus a digit or "." must follow, which stops "nan" and "-inf". The cast
    // matters because isdigit is undefined for negative char values.
    ok = first < s.size() && (std::isdigit(static_cast<unsigned char>(s[first])) || s[first] == '.');
    return s;
}

bool EqualsNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

}  // namespace

// "a,,b" cut at "," gives "a", "" and "b". An empty text gives one empty piece, so the result is
// never empty and callers may take front(). The separator must not be empty, or the search would
// never advance.
std::vector<std::string_view> Split(std::string_view text, std::string_view separator) {
    std::vector<std::string_view> out;
    size_t start = 0;
    for (;;) {
        size_t at = text.find(separator, start);
        if (at == std::string_view::npos) break;
        out.push_back(text.substr(start, at - start));
        start = at + separator.size();
    }
    out.push_back(text.substr(start));
    return out;
}

std::vector<std::string_view> ReferenceKeys(std::string_view cell) {
    std::vector<std::string_view> out;
    for (std::string_view piece : Split(cell, ","))
        if (!piece.empty()) out.push_back(piece);
    return out;
}

std::optional<int32_t> ParseInt(std::string_view cell) {
    bool ok = false;
    std::string_view s = NumberBody(cell, ok);
    if (!ok) return std::nullopt;
    int32_t value = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
    // The number must fill the whole trimmed cell: "12x" and "1.5" stop early and give none, and
    // 2147483648 fails as out of range.
    if (ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
    return value;
}

std::optional<float> ParseFloat(std::string_view cell) {
    bool ok = false;
    std::string_view s = NumberBody(cell, ok);
    if (!ok) return std::nullopt;
    float value = 0.f;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
    // "1e3" reads as 1000, but "1e" stops before the "e" and gives none, as does a value too large
    // for a float.
    if (ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
    return value;
}

std::optional<bool> ParseBool(std::string_view cell) {
    std::string_view s = TrimSpace(cell);
    if (EqualsNoCase(s, "true")) return true;
    if (EqualsNoCase(s, "false")) return false;
    return std::nullopt;
}

// Names are compared untrimmed and before numbers, and the index of the name is the value. A
// number is not checked against the member count, so "7" gives 7 even for a shorter list.
std::optional<int> ParseEnum(std::string_view cell, std::span<const std::string_view> members) {
    for (size_t i = 0; i < members.size(); ++i)
        if (members[i] == cell) return static_cast<int>(i);
    if (auto number = ParseInt(cell)) return *number;
    return std::nullopt;
}

void LogUnreadableCell(const CellSite& site, std::string_view cell, std::string_view kind,
                       std::string_view fallback) {
    LOG_WARN("tables") << site.table << " row '" << site.key << "' column " << site.column << ": '" << cell
                       << "' is not " << kind << ", using " << fallback;
}

void LogMissingReference(const CellSite& site, std::string_view target, std::string_view key) {
    LOG_WARN("tables") << site.table << " row '" << site.key << "' column " << site.column << ": " << target
                       << " has no row '" << key << "', the entry stays empty";
}

void LogDuplicateKey(std::string_view table, std::string_view key) {
    LOG_ERROR("tables") << table << ": key '" << key << "' occurs again; the later row is dropped";
}

void ForEachRow(std::string_view table, std::string_view text, size_t columns, const RowFn& onRow) {
    if (text.empty()) {
        LOG_ERROR("tables") << table << ": the table text is empty, the table has no rows";
        return;
    }
    std::vector<std::string_view> rows = Split(text, kRowSeparator);
    std::vector<std::string_view> cells;
    for (size_t r = 0; r < rows.size(); ++r) {
        // A separator after the last row also ends up here, because Split then yields an empty
        // last piece.
        if (rows[r].empty()) {
            LOG_ERROR("tables") << table << ": row " << r + 1 << " of " << rows.size()
                                << " is empty (a separator too many?), skipped";
            continue;
        }
        cells = Split(rows[r], kCellSeparator);
        std::string_view key = cells.front();
        // With the key removed, cells[i] lines up with column i.
        cells.erase(cells.begin());
        if (cells.size() < columns) {
            LOG_ERROR("tables") << table << " row '" << key << "': " << cells.size()
                                << " cells after the key of " << columns
                                << ", the missing ones read as empty";
            cells.resize(columns);
        }
        onRow(key, std::span<const std::string_view>(cells.data(), columns));
    }
}

}  // namespace tables
