#include "data/tables/tables_fixture.h"

#include <fstream>

#include <gtest/gtest.h>
#include <stdlib.h>

namespace tablestest {

void TablesTest::SetUp() {
    ConfigManager::ResetForTests();
    std::string pattern = (std::filesystem::temp_directory_path() / "mc-tables-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir = pattern;
    engine.AddSubsystem<engine::Resources>(std::vector<std::filesystem::path>{dir});
}

void TablesTest::TearDown() {
    ConfigManager::ResetForTests();
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
}

void TablesTest::Put(std::string_view name, std::string_view text) {
    std::ofstream out(dir / (std::string(name) + ".txt"), std::ios::binary | std::ios::trunc);
    out << text;
    ASSERT_TRUE(out.good()) << name;
}

std::string Rows(const std::vector<std::string>& rows) {
    std::string out;
    for (size_t i = 0; i < rows.size(); ++i)
        out += (i ? "%-%\n" : "") + rows[i];
    return out;
}

std::string Cells(const std::vector<std::string>& cells) {
    std::string out;
    for (size_t i = 0; i < cells.size(); ++i)
        out += (i ? "%^%" : "") + cells[i];
    return out;
}

std::string Row(const std::string& key, size_t columns, const std::map<size_t, std::string>& cells) {
    std::vector<std::string> all(columns + 1);
    all[0] = key;
    for (const auto& [at, text] : cells)
        all.at(at) = text;
    return Cells(all);
}

}  // namespace tablestest
