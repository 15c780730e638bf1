/*
 * Gives each test a reset process and a private temporary folder that the engine reads tables
 * from, and deletes that folder afterwards.
 */
#include "data/tables/tables_fixture.h"
#include "engine/core/process_reset.h"

#include <fstream>

#include <gtest/gtest.h>
#include <stdlib.h>

namespace tablestest {

void TablesTest::SetUp() {
    engine::ResetProcess();
    std::string pattern = (std::filesystem::temp_directory_path() / "mc-tables-XXXXXX").string();
    // mkdtemp replaces the X's in place, so dir can only be taken from pattern afterwards.
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir = pattern;
    engine.AddSubsystem<engine::Resources>(std::vector<std::filesystem::path>{dir});
}

void TablesTest::TearDown() {
    engine::ResetProcess();
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
}

void TablesTest::Put(std::string_view name, std::string_view text) {
    std::ofstream out(dir / (std::string(name) + ".txt"), std::ios::binary | std::ios::trunc);
    out << text;
    ASSERT_TRUE(out.good()) << name;
}

}  // namespace tablestest
