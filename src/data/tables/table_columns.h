#pragma once
// Column descriptors: each table lists its cells once, in cell order, and the loader and the table
// generator both work from that list. The kind of a column follows from the type of its field.
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "data/tables/table_cells.h"
#include "data/tables/table_enums.h"

namespace tables {

enum class CellKind { Text, Int, Float, Bool, Enum, Reference, Skipped };

struct ColumnInfo {
    std::string_view name;  // empty for a skipped cell
    CellKind kind = CellKind::Skipped;
    std::string_view target;                    // the enumeration or the referenced table
    std::span<const std::string_view> members;  // enum member names by value
};

template <class Row>
struct Column {
    ColumnInfo info;
    void (*read)(Row& row, std::string_view cell, const CellSite& site) = nullptr;  // null when skipped
};

// A cell the reader skips; converts to a column of any table.
struct SkippedCell {
    template <class Row>
    constexpr operator Column<Row>() const {
        return Column<Row>{};
    }
};
inline constexpr SkippedCell kSkipped{};

template <class M>
struct MemberOf;
template <class C, class T>
struct MemberOf<T C::*> {
    using Row = C;
    using Field = T;
};
template <auto F>
using RowOf = typename MemberOf<decltype(F)>::Row;
template <auto F>
using FieldOf = typename MemberOf<decltype(F)>::Field;

template <auto F>
void ReadCell(RowOf<F>& row, std::string_view cell, const CellSite& site) {
    using T = FieldOf<F>;
    if constexpr (std::is_same_v<T, std::string>) {
        row.*F = std::string(cell);
    } else if constexpr (std::is_same_v<T, bool>) {
        auto v = ParseBool(cell);
        if (!v && !cell.empty()) LogUnreadableCell(site, cell, "true or false", "false");
        row.*F = v.value_or(false);
    } else if constexpr (std::is_same_v<T, int>) {
        auto v = ParseInt(cell);
        if (!v && !cell.empty()) LogUnreadableCell(site, cell, "an int", "0");
        row.*F = v.value_or(0);
    } else if constexpr (std::is_same_v<T, float>) {
        auto v = ParseFloat(cell);
        if (!v && !cell.empty()) LogUnreadableCell(site, cell, "a number", "0");
        row.*F = v.value_or(0.f);
    } else if constexpr (std::is_enum_v<T>) {
        auto v = ParseEnum(cell, EnumInfo<T>::members);
        if (!v && !cell.empty()) LogUnreadableCell(site, cell, EnumInfo<T>::name, "None");
        row.*F = static_cast<T>(v.value_or(-1));
    } else {
        static_assert(sizeof(T) == 0, "a table column is a text, int, float, bool or enum field");
    }
}

// The single reference is the first entry; every entry is the referenced table's own row, or null for
// a key that table lacks.
template <auto Single, auto List>
void ReadReference(RowOf<Single>& row, std::string_view cell, const CellSite& site) {
    using Target = std::remove_pointer_t<FieldOf<Single>>;
    static_assert(std::is_same_v<FieldOf<List>, std::vector<Target*>>, "the list field holds the same rows");
    auto& list = row.*List;
    list.clear();
    for (std::string_view key : ReferenceKeys(cell)) {
        Target* found = Target::Tem(key);
        if (!found) LogMissingReference(site, Target::kName, key);
        list.push_back(found);
    }
    row.*Single = list.empty() ? nullptr : list.front();
}

template <auto F>
constexpr Column<RowOf<F>> MakeColumn(std::string_view name) {
    using T = FieldOf<F>;
    ColumnInfo info{name, CellKind::Text, {}, {}};
    if constexpr (std::is_same_v<T, bool>) {
        info.kind = CellKind::Bool;
    } else if constexpr (std::is_same_v<T, int>) {
        info.kind = CellKind::Int;
    } else if constexpr (std::is_same_v<T, float>) {
        info.kind = CellKind::Float;
    } else if constexpr (std::is_enum_v<T>) {
        info.kind = CellKind::Enum;
        info.target = EnumInfo<T>::name;
        info.members = EnumInfo<T>::members;
    }
    return {info, &ReadCell<F>};
}

template <auto Single, auto List>
constexpr Column<RowOf<Single>> MakeReference(std::string_view name) {
    using Target = std::remove_pointer_t<FieldOf<Single>>;
    return {ColumnInfo{name, CellKind::Reference, Target::kName, {}}, &ReadReference<Single, List>};
}

}  // namespace tables

// Inside a table's Columns(), with `Row` naming the table: the column's name is its field's name, and a
// reference column `x` fills the fields `x` and `xList`.
#define TABLE_COLUMN(field) ::tables::MakeColumn<&Row::field>(#field)
#define TABLE_REFERENCE(field) ::tables::MakeReference<&Row::field, &Row::field##List>(#field)
#define TABLE_SKIPPED ::tables::kSkipped
