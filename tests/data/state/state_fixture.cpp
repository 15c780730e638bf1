/*
 * Builds and clears away the world each state test runs in: a temporary content folder, fake
 * remote values, recorded reports and GameManager's services. SetUp resets the process and creates
 * the folder, a test then writes its tables with Put or PutTables, and Init hands the fakes to
 * GameManager and starts it. Tables therefore have to be written before Init. Restart drops the
 * game's state but keeps the store and the folder, so a following Init acts as a second launch.
 * TearDown resets again and removes the folder.
 */
#include "data/state/state_fixture.h"

#include <stdlib.h>

#include <fstream>

#include "core/ab_test_manager.h"
#include "core/archive.h"
#include "data/tables/config_manager.h"
#include "engine/core/process_reset.h"
#include "engine/resources/resources.h"
#include "engine/services/device.h"
#include "engine/services/service_settings.h"
#include "engine/ui/text_shaper.h"

namespace statetest {

// A key the test has not set returns the caller's default, as an unconfigured remote value would.
// The map compares with std::less<>, so a string_view is looked up without building a string.
bool FakePlatform::GetRemoteBool(std::string_view key, bool d) const {
    auto it = bools.find(key);
    return it == bools.end() ? d : it->second;
}
int FakePlatform::GetRemoteInt(std::string_view key, int d) const {
    auto it = ints.find(key);
    return it == ints.end() ? d : it->second;
}
std::string FakePlatform::GetRemoteString(std::string_view key, std::string d) const {
    auto it = strings.find(key);
    return it == strings.end() ? d : it->second;
}

void RecordingReports::TrackGetCoins(std::string_view kind, std::string_view method, int count, int left) {
    lines.push_back("get " + std::string(kind) + " " + std::string(method) + " " + std::to_string(count) +
                    " " + std::to_string(left));
}
void RecordingReports::TrackCostCoins(std::string_view kind, std::string_view method, int count, int left) {
    lines.push_back("cost " + std::string(kind) + " " + std::string(method) + " " + std::to_string(count) +
                    " " + std::to_string(left));
}
void RecordingReports::TrackGuide(int id, std::string_view name) {
    lines.push_back("guide " + std::to_string(id) + " " + std::string(name));
}
void RecordingReports::TrackClickButton(int id, std::string_view name) {
    lines.push_back("click " + std::to_string(id) + " " + std::string(name));
}

void StateTest::SetUp() {
    // Comes first so that what an earlier test left behind is gone before the version source and
    // archive are installed.
    engine::ResetProcess();
    ABTestManager::SetVersionSource([] { return std::string("1.4.2"); });
    // The archive holds a reference to the kv pointer, not to the store behind it, so a test may
    // replace kv and the archive follows.
    Archive::archiveInterface = &archive;
    std::string pattern = (std::filesystem::temp_directory_path() / "mc-state-XXXXXX").string();
    // mkdtemp writes the final name over the X's, so it needs the string's own buffer. A failed
    // ASSERT leaves only this function; a derived SetUp would still run on.
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir = pattern;
    engine.AddSubsystem<engine::Resources>(std::vector<std::filesystem::path>{dir});
}

void StateTest::TearDown() {
    // The process is reset before the folder goes, so nothing still running loses its files.
    engine::ResetProcess();
    // With an error code, remove_all reports a failure instead of throwing out of TearDown.
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
}

void StateTest::Put(std::string_view name, std::string_view text) {
    // Truncating lets a test call Put again for a table that PutTables already wrote and replace
    // it whole.
    std::ofstream out(dir / (std::string(name) + ".txt"), std::ios::binary | std::ios::trunc);
    out << text;
    ASSERT_TRUE(out.good()) << name;
}

void StateTest::PutTables() {
    // Both rows share "n1" but differ in their constants, so switching from 1001 to 1005 changes
    // the starting amounts from 60 and 500 to 5 and 7 and leaves the New-Year row alone.
    Put("MainTemplate",
        Rows({Row("1001", 8, {{1, "n1"}, {2, "c1"}}), Row("1005", 8, {{1, "n1"}, {2, "c5"}})}));
    Put("ConstantTemplate", Rows({Row("c1", 23, {{1, "60"}, {2, "500"}, {16, "20"}, {20, "1"}, {21, "3"}}),
                                  Row("c5", 23, {{1, "5"}, {2, "7"}})}));
    Put("NewyearLotteryTemplate", Row("n1", 7, {{4, "3"}, {5, "3600"}}));
    std::vector<std::string> signin;
    for (int i = 1; i <= 5; ++i)
        signin.push_back(Row("s" + std::to_string(i), 5, {{4, "10"}}));
    Put("SigninTemplate", Rows(signin));
    Put("StringTemplate", Rows({Cells({"@23001", "1st"}), Cells({"@23002", "2nd"}), Cells({"@23003", "3rd"}),
                                Cells({"@23004", "{0}th"}), Cells({"@26001", "until the seventh"}),
                                Cells({"@26036", "after the seventh"}), Cells({"@30013", "copied"}),
                                Cells({"@6002", "refresh in"}), Cells({"@7001", "the 游戏 of 游戏s"}),
                                Cells({"@2014", "Lv.{0} of {1}"}), Cells({"@3006", "سلام {0}"})}));
}

void StateTest::Init() {
    // GameManager gets a plain pointer to the store, so a test that replaces kv has to call Init
    // again.
    GameManager::SetServices({kv.get(), &clock, &engine, &platform, &reports, &random});
    GameManager::Init();
}

engine::KeyValueStore& StateTest::OnTheEngine() {
    engine::KeyValueStore& store = engine.AddSubsystem<engine::KeyValueStore>();
    engine::ServiceSettings settings;
    settings.appVersion = "2.0.1";
    engine.AddSubsystem<engine::Device>(engine, engine.AddSubsystem<engine::ServiceSettings>(settings));
    // Undoes the archive and version source that SetUp installed, now that the engine's store and
    // device exist. The engine owns the returned store.
    Archive::ResetForTests();
    ABTestManager::ResetForTests();
    return store;
}

// Leaves kv and the folder untouched and does not start the game again; call Init afterwards.
void StateTest::Restart() {
    GameManager::ResetForTests();
    ABTestManager::functions.clear();
    ConfigManager::ResetForTests();
}

}  // namespace statetest
