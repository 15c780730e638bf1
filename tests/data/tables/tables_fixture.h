#pragma once
// A fresh engine with its own content folder, and every table and the loader back at the start of a run.
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "data/tables/config_manager.h"
#include "engine/core/log.h"
#include "engine/core/process_reset.h"
#include "engine/resources/resources.h"
#include "support/engine_fixture.h"
#include "support/table_text.h"

namespace tablestest {

class TablesTest : public testsupport::EngineTest {
protected:
    engine::LogCapture log;
    std::filesystem::path dir;

    void SetUp() override;
    void TearDown() override;

    // Writes the text resource `name` into the content folder, byte for byte.
    void Put(std::string_view name, std::string_view text);
    // Back to the start of a run, with the same content folder.
    void Restart() { engine::ResetProcess(); }
};

using testsupport::Cells;
using testsupport::Row;
using testsupport::Rows;

}  // namespace tablestest
