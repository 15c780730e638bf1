#pragma once
// The table text format: rows joined by "%-%" + LF, cells by "%^%", cell 0 the key, nothing trimmed.
#include <charconv>
#include <concepts>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tables {

inline constexpr std::string_view kRowSeparator = "%-%\n";
inline constexpr std::string_view kCellSeparator = "%^%";

// Every piece between separators, empty ones included.
std::vector<std::string_view> Split(std::string_view text, std::string_view separator);

// The pieces of a reference cell: cut at ",", empty pieces dropped, nothing trimmed.
std::vector<std::string_view> ReferenceKeys(std::string_view cell);

// Cell readers; none when the cell does not parse as that kind. Numbers are read with "." whatever
// the process locale is.
std::optional<int32_t> ParseInt(std::string_view cell);
std::optional<float> ParseFloat(std::string_view cell);
std::optional<bool> ParseBool(std::string_view cell);
// A member's exact name, or any decimal number as the value.
std::optional<int> ParseEnum(std::string_view cell, std::span<const std::string_view> members);

// Where a cell sits, for log lines.
struct CellSite {
    std::string_view table;
    std::string_view key;
    std::string_view column;
};
void LogUnreadableCell(const CellSite& site, std::string_view cell, std::string_view kind,
                       std::string_view fallback);
void LogMissingReference(const CellSite& site, std::string_view target, std::string_view key);
void LogDuplicateKey(std::string_view table, std::string_view key);

// Cuts a table text into rows and calls onRow with each row's key and exactly `columns` cells after it
// (a short row's missing cells are empty). Empty and short rows are logged; cells past the last
// column are ignored.
using RowFn = std::function<void(std::string_view key, std::span<const std::string_view> cells)>;
void ForEachRow(std::string_view table, std::string_view text, size_t columns, const RowFn& onRow);

// Lookup keys: several keys are joined with ":", numbers written the way they print.
template <class K>
void AppendKey(std::string& out, const K& key) {
    if constexpr (std::is_convertible_v<const K&, std::string_view>) {
        out += std::string_view(key);
    } else if constexpr ((std::integral<K> && !std::same_as<K, bool> && !std::same_as<K, char>) ||
                         std::floating_point<K>) {
        char buf[64];
        auto res = std::to_chars(buf, buf + sizeof buf, key);
        out.append(buf, res.ptr);
    } else {
        static_assert(sizeof(K) == 0, "a table key is a text or a number");
    }
}

template <class... Keys>
std::string JoinKeys(const Keys&... keys) {
    std::string out;
    bool first = true;
    ((out += first ? "" : ":", AppendKey(out, keys), first = false), ...);
    return out;
}

// Whether `key` + ":" begins with `prefix` (which already ends with ":").
inline bool KeyHasPrefix(std::string_view key, std::string_view prefix) {
    return (std::string(key) + ':').starts_with(prefix);
}

}  // namespace tables
