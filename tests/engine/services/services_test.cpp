// The executable's set of services, reached through the engine, with their files in the data folder.
#include <gtest/gtest.h>

#include <fstream>

#include "engine/core/command_line.h"
#include "engine/core/log.h"
#include "engine/services/device.h"
#include "engine/services/files.h"
#include "engine/services/http_client.h"
#include "engine/services/key_value_store.h"
#include "engine/services/secret_store.h"
#include "engine/services/services.h"
#include "support/processes.h"
#include "support/temp_dir.h"

namespace {

// Starts the set of services on an engine and checks them from outside, through each type's
// Of(engine) and the files they leave behind. Settings come first, because AddServices takes them
// and the data folder is part of them. The first test follows a whole run from start to shutdown,
// and the second looks at what starting alone does to a folder already in use.
TEST(Services, AllAreReachableThroughTheEngineAndKeepTheirFilesInTheDataFolder) {
    testsupport::TempDir dir;
    // Neither level is created by the test, so the files can exist at the end only if the folders
    // were made on the way.
    const auto data = dir / "nested" / "data";
    engine::LogCapture log;
    {
        engine::Engine e;
        engine::AddServices(e, engine::ServiceSettings::FromCommandLine(engine::CommandLine(
                                   {"--data-dir", data.string(), "--game-api", "http://127.0.0.1:1"})));
        ASSERT_NE(engine::ServiceSettings::Of(e), nullptr);
        EXPECT_EQ(engine::ServiceSettings::Of(e)->gameApi, "http://127.0.0.1:1");
        ASSERT_NE(engine::KeyValueStore::Of(e), nullptr);
        EXPECT_TRUE(engine::KeyValueStore::Of(e)->persistent());
        ASSERT_NE(engine::SecretStore::Of(e), nullptr);
        ASSERT_NE(engine::HttpClient::Of(e), nullptr);
        ASSERT_NE(engine::Device::Of(e), nullptr);
        engine::KeyValueStore::Of(e)->SetInt("coin", 7);
        engine::KeyValueStore::Of(e)->Save();
        engine::SecretStore::Of(e)->Set("ZP_LOGIN_TOKEN", "t");
        // Called for its effect: the returned id is ignored, but its file is expected below.
        engine::Device::Of(e)->deviceId();
        e.Step(1.0 / 60);
    }
    // Looked at after the engine is gone, so files written during shutdown count as well.
    EXPECT_TRUE(std::filesystem::exists(data / engine::KeyValueStore::kFileName));
    EXPECT_TRUE(std::filesystem::exists(data / engine::SecretStore::kFileName));
    EXPECT_TRUE(std::filesystem::exists(data / engine::Device::kDeviceIdFile));
    EXPECT_EQ(log.Count(engine::LogLevel::Warning), 0u);
}

TEST(Services, StartingClearsWhatDeadWritersLeftInTheDataFolder) {
    testsupport::TempDir dir;
    // The name carries the id of a process that has already ended, so its writer cannot still be
    // busy with the file.
    const auto leftover = dir / ("device_id.tmp-" + std::to_string(testsupport::EndedProcessId()) + "-1");
    // The unnamed stream closes at the end of this statement, so the file is complete on disk
    // before the next check.
    std::ofstream(leftover) << "partial";
    ASSERT_TRUE(engine::Files::Exists(leftover));
    engine::Engine e;
    engine::AddServices(e, engine::ServiceSettings::FromCommandLine(
                               engine::CommandLine({"--data-dir", dir.path().string()})));
    // The engine is still alive and has not been stepped, so the clearing must happen within
    // AddServices.
    EXPECT_FALSE(std::filesystem::exists(leftover));
}

}  // namespace
