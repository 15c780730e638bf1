// Protected storage for secrets: a file only the user can read, and no value in any log line.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "engine/core/log.h"
#include "engine/services/files.h"
#include "engine/services/secret_store.h"
#include "support/temp_dir.h"

using engine::LogLevel;
using engine::SecretStore;

namespace {

// These tests run a SecretStore on a temporary folder and compare three views of it: what Get
// returns, the permission bits of the file on disk, and the captured log lines. Persistence is
// checked by building a second store on the same folder, since a value it returns can only have
// come from the file. The log capture is created before the store under test, so messages from
// opening the file are caught too.
const char* kToken = "tok-3f9a1c77e2d4b8aa";

bool AnyLineHas(const engine::LogCapture& log, const std::string& text) {
    for (const auto& r : log.records())
        if (r.message.find(text) != std::string::npos) return true;
    return false;
}

// A failed stat gives 0, so a missing file cannot pass for the expected 0600. The mask drops the
// file type bits: a regular file's 0100600 becomes 0600.
unsigned ModeOf(const std::filesystem::path& file) {
    struct stat st {};
    return ::stat(file.c_str(), &st) == 0 ? st.st_mode & 0777 : 0;
}

TEST(SecretStore, KeepsSecretsAcrossRunsInAFileOnlyTheUserCanRead) {
    testsupport::TempDir dir;
    engine::LogCapture log;
    {
        SecretStore s(dir.path());
        EXPECT_FALSE(s.Get("ZP_LOGIN_TOKEN").has_value());
        ASSERT_TRUE(s.Set("ZP_LOGIN_TOKEN", kToken));
        ASSERT_TRUE(s.Set("other", "x"));
        ASSERT_TRUE(s.Remove("other"));
    }
    EXPECT_EQ(ModeOf(dir / SecretStore::kFileName), 0600u);
    SecretStore again(dir.path());
    EXPECT_EQ(again.Get("ZP_LOGIN_TOKEN"), kToken);
    EXPECT_FALSE(again.Get("other").has_value());
    EXPECT_FALSE(AnyLineHas(log, kToken));
}

TEST(SecretStore, AFileOthersCouldReadIsNarrowedToTheUser) {
    testsupport::TempDir dir;
    ASSERT_TRUE(SecretStore(dir.path()).Set("ZP_LOGIN_TOKEN", kToken));
    // Widened after one store wrote the file and before the next opens it, so the second store has
    // to notice the mode by itself.
    ASSERT_EQ(::chmod((dir / SecretStore::kFileName).c_str(), 0644), 0);
    engine::LogCapture log;
    SecretStore s(dir.path());
    EXPECT_EQ(s.Get("ZP_LOGIN_TOKEN"), kToken);
    EXPECT_EQ(ModeOf(dir / SecretStore::kFileName), 0600u);
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "other users"));
}

TEST(SecretStore, AnUnreadableFileIsMovedAsideWithoutQuotingIt) {
    // The token is in each text, so quoting the bad content in an error would show up. The first
    // text is cut off inside a string, the second is an array, and the third fails because b is a
    // number.
    struct Case {
        const char* name;
        std::string text;
    } cases[] = {
        {"not json", std::string("{\"ZP_LOGIN_TOKEN\": \"") + kToken},
        {"not an object", std::string("[\"") + kToken + "\"]"},
        {"not text", std::string("{\"a\": \"") + kToken + "\", \"b\": 1}"},
    };
    for (const Case& c : cases) {
        testsupport::TempDir dir;
        ASSERT_TRUE(engine::Files::WriteAll(dir / SecretStore::kFileName, c.text, 0600));
        engine::LogCapture log;
        SecretStore s(dir.path());
        EXPECT_FALSE(s.Get("ZP_LOGIN_TOKEN").has_value()) << c.name;
        EXPECT_TRUE(log.Contains(LogLevel::Error, "moved it to")) << c.name;
        EXPECT_FALSE(AnyLineHas(log, kToken)) << c.name;
        // Moving the bad file aside must leave the store usable: this write has to reach a new
        // file that another store can read.
        ASSERT_TRUE(s.Set("ZP_LOGIN_TOKEN", "fresh"));
        EXPECT_EQ(SecretStore(dir.path()).Get("ZP_LOGIN_TOKEN"), "fresh") << c.name;
    }
}

TEST(SecretStore, AFailedWriteSaysSoWithoutTheValue) {
    testsupport::TempDir dir;
    ASSERT_TRUE(engine::Files::WriteAll(dir / "plain", "x"));
    engine::LogCapture log;
    // The folder given here is a regular file, so nothing can be created beneath it and Set has to
    // fail.
    SecretStore s(dir / "plain");
    EXPECT_FALSE(s.Set("ZP_LOGIN_TOKEN", kToken));
    EXPECT_TRUE(log.Contains(LogLevel::Error, "secrets were not saved"));
    EXPECT_FALSE(AnyLineHas(log, kToken));
    EXPECT_EQ(s.Get("ZP_LOGIN_TOKEN"), kToken) << "still known for this run";
}

}  // namespace
