// The local data file on disk through the application object's whole-file writes: a broken file is
// kept beside the new one, and a process killed while saving leaves a file that reads.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "app_run.h"
#include "engine/core/log.h"
#include "engine/core/process_reset.h"
#include "engine/services/files.h"
#include "sdk/zp_application_bridge.h"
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

    void SetUp() override { engine::ResetProcess(); }
    void TearDown() override { engine::ResetProcess(); }

    // What lies beside the file under names that start with its own: broken copies, temporaries.
    std::vector<fs::path> Beside(std::string_view marker = "") const {
        const std::string prefix = std::string(ZPLocalData::kFileName) + std::string(marker);
        std::vector<fs::path> out;
        for (const auto& entry : fs::directory_iterator(dir.path())) {
            const std::string name = entry.path().filename().string();
            if (name != ZPLocalData::kFileName && name.rfind(prefix, 0) == 0) out.push_back(entry.path());
        }
        return out;
    }
    std::vector<fs::path> BrokenCopies() const { return Beside(".broken-"); }
};
}  // namespace

TEST_F(LocalDataDiskTest, ABrokenFileIsKeptBesideTheOneTheNextSaveWrites) {
    const std::string broken = R"({"ZP_UUID": "u-1", "ZP_LOGIN_UID": "acc-)";
    ASSERT_TRUE(engine::Files::WriteAll(file, broken));
    sdktest::AppRun run(dir.path());
    ZPLocalData::Init(run.app());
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
        // The default wiring: whatever GameApplication::Instance is at each call.
        sdktest::AppRun run(dir.path());
        ZPLocalData::Init(std::make_shared<Quillarbor::ZPApplicationBridge>());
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

    sdktest::AppRun run(dir.path());
    engine::LogCapture log;
    ZPLocalData::Init(run.app());
    ZPLocalData& data = ZPLocalData::Instance();
    EXPECT_FALSE(log.Contains("ZPLocalData read")) << "the file did not read";
    EXPECT_EQ(data.GetString(ZPLocalData::ZP_UUID, ""), "u-1");
    EXPECT_EQ(data.GetString("payload", ""), std::string(100, 'a'));
    EXPECT_TRUE(BrokenCopies().empty());

    data.SetString(ZPLocalData::ZP_UUID, "u-3");
    data.Save();
    EXPECT_TRUE(Beside().empty()) << "the dead save left its temporary behind";
    EXPECT_EQ(json::parse(*engine::Files::ReadAll(file))[ZPLocalData::ZP_UUID], "u-3");
}
