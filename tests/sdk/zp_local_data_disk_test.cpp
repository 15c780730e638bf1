// The local data file on disk, through the bridge's whole-file writes: a broken file is kept beside
// the new one, and a process killed while saving leaves a file that reads.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/services/files.h"
#include "sdk/zp_data_folder_bridge.h"
#include "sdk/zp_debug.h"
#include "sdk/zp_local_data.h"
#include "support/temp_dir.h"

using Quillarbor::ZPLocalData;
namespace fs = std::filesystem;
using json = nlohmann::ordered_json;

namespace {
class LocalDataDiskTest : public ::testing::Test {
protected:
    testsupport::TempDir dir;
    fs::path file = dir / ZPLocalData::kFileName;

    void SetUp() override { Forget(); }
    void TearDown() override { Forget(); }
    static void Forget() {
        ZPLocalData::ResetInstanceForTests();
        ZPLocalData::Init(nullptr);
    }
    std::shared_ptr<Quillarbor::ZPBridge> Bridge() {
        return std::make_shared<Quillarbor::ZPDataFolderBridge>(dir.path());
    }

    std::vector<fs::path> BrokenCopies() const {
        std::vector<fs::path> out;
        for (const auto& entry : fs::directory_iterator(dir.path()))
            if (entry.path().filename().string().rfind(std::string(ZPLocalData::kFileName) + ".broken-", 0) ==
                0)
                out.push_back(entry.path());
        return out;
    }
};
}  // namespace

TEST_F(LocalDataDiskTest, ABrokenFileIsKeptBesideTheOneTheNextSaveWrites) {
    const std::string broken = R"({"ZP_UUID": "u-1", "ZP_LOGIN_UID": "acc-)";
    ASSERT_TRUE(engine::Files::WriteAll(file, broken));
    ZPLocalData::Init(Bridge());
    ZPLocalData& data = ZPLocalData::Instance();
    EXPECT_EQ(data.GetString(ZPLocalData::ZP_UUID, "none"), "none");
    EXPECT_TRUE(BrokenCopies().empty());

    data.SetString(ZPLocalData::ZP_UUID, "u-2");
    data.Save();
    const auto copies = BrokenCopies();
    ASSERT_EQ(copies.size(), 1u);
    EXPECT_EQ(engine::Files::ReadAll(copies[0]), broken);
    EXPECT_EQ(json::parse(*engine::Files::ReadAll(file)), json::parse(R"({"ZP_UUID": "u-2"})"));
}

// The child saves once, then is killed by the kernel in the middle of its next save: a file size
// limit below the new text's length ends it with SIGXFSZ during the write itself. The file must
// still hold the first save whole, and the next run's save leaves nothing of the dead one behind.
TEST_F(LocalDataDiskTest, AProcessKilledWhileSavingLeavesAFileThatReads) {
    constexpr rlim_t kLimit = 4096;
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(ready[0]);
        Quillarbor::ZPDebug::SetDebug(Quillarbor::LogLevel::ERROR);
        signal(SIGXFSZ, SIG_DFL);
        const rlimit noCore{0, 0};
        setrlimit(RLIMIT_CORE, &noCore);
        ZPLocalData::Init(Bridge());
        ZPLocalData& data = ZPLocalData::Instance();
        data.SetString(ZPLocalData::ZP_UUID, "u-1");
        data.SetString("payload", std::string(100, 'a'));
        data.Save();
        const char ok = 'y';
        (void)!write(ready[1], &ok, 1);
        const rlimit small{kLimit, RLIM_INFINITY};
        setrlimit(RLIMIT_FSIZE, &small);
        data.SetString(ZPLocalData::ZP_UUID, "u-2");
        data.SetString("payload", std::string(16 * kLimit, 'b'));
        data.Save();
        _exit(3);  // the save ran to its end: the limit did not stop it
    }
    close(ready[1]);
    char ok = 0;
    EXPECT_EQ(read(ready[0], &ok, 1), 1) << "the first save did not finish";
    close(ready[0]);
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGXFSZ) << "status " << status;

    engine::LogCapture log;
    ZPLocalData::Init(Bridge());
    ZPLocalData& data = ZPLocalData::Instance();
    EXPECT_EQ(log.Count(engine::LogLevel::Warning), 0u) << "the file did not read";
    EXPECT_EQ(data.GetString(ZPLocalData::ZP_UUID, ""), "u-1");
    EXPECT_EQ(data.GetString("payload", ""), std::string(100, 'a'));
    EXPECT_TRUE(BrokenCopies().empty());

    data.SetString(ZPLocalData::ZP_UUID, "u-3");
    data.Save();
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir.path()))
        names.push_back(entry.path().filename().string());
    EXPECT_EQ(names, std::vector<std::string>{ZPLocalData::kFileName}) << "the dead save left a temporary";
}
