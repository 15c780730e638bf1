#pragma once
// What every table class shares: its rows, its text, the lazy parse and the three lookups. A table is
// `struct XTemplate : tables::Table<XTemplate>` with `kName` (its resource) and `Columns()`.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "data/tables/config_manager.h"
#include "data/tables/row_map.h"
#include "data/tables/table_cells.h"
#include "data/tables/table_columns.h"

namespace tables {

template <class Row>
struct Table {
    std::string key;

    static inline RowMap<Row> msData;
    static inline std::string sCSV;
    static inline bool sInitialized = false;

    // The next lookup parses this text.
    static void SetSerializeCsv(std::string text) {
        ConfigManager::ArmReset();
        sCSV = std::move(text);
        sInitialized = false;
    }

    static void Serialize() {
        if (sInitialized) return;
        // Before the flag: loading the texts hands this table its text, which clears the flag again.
        ConfigManager::Initialize();
        // Set before parsing, so a lookup made through a reference meanwhile sees the rows so far.
        sInitialized = true;
        msData.Clear();
        const auto columns = Row::Columns();
        ForEachRow(
            Row::kName, sCSV, columns.size(),
            [&](std::string_view key, std::span<const std::string_view> cells) {
                if (msData.Contains(key)) {
                    LogDuplicateKey(Row::kName, key);
                    return;
                }
                auto row = std::make_unique<Row>();
                row->key = std::string(key);
                for (size_t i = 0; i < columns.size(); ++i)
                    if (columns[i].read)
                        columns[i].read(*row, cells[i], CellSite{Row::kName, key, columns[i].info.name});
                msData.Add(std::move(row));
            });
    }

    // The row whose key is the given keys joined with ":", or null.
    template <class K, class... More>
    static Row* Tem(const K& key, const More&... more) {
        Serialize();
        return msData.Find(JoinKeys(key, more...));
    }

    // Every row in table order; with keys, those whose key + ":" begins with the joined keys + ":".
    template <class... Keys>
    static std::vector<Row*> Lis(const Keys&... keys) {
        Serialize();
        if constexpr (sizeof...(Keys) == 0) {
            return msData.rows();
        } else {
            const std::string prefix = JoinKeys(keys...) + ":";
            std::vector<Row*> out;
            for (Row* row : msData)
                if (KeyHasPrefix(row->key, prefix)) out.push_back(row);
            return out;
        }
    }

    // The live map: a row changed through it is changed for every reader.
    static RowMap<Row>& Dic() {
        Serialize();
        return msData;
    }

    static void ResetForTests() {
        msData.ResetForTests();
        sCSV.clear();
        sInitialized = false;
    }
};

}  // namespace tables
