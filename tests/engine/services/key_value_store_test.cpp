// The key-value store: typed values, saving, durability against a kill, and broken store files.
#include <gtest/gtest.h>

#include <signal.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <cmath>
#include <functional>
#include <limits>

#include "engine/core/log.h"
#include "engine/services/files.h"
#include "engine/services/key_value_store.h"
#include "support/end_process.h"
#include "support/temp_dir.h"
#include "support/unwritable.h"

using engine::KeyValueStore;
using engine::LogLevel;
namespace fs = std::filesystem;

namespace {

// Keys hold version strings, row keys and redeem codes; values any text.
const std::string kNastyKey = "abtest_v1.2'3\"; DROP TABLE kv; --";
// The explicit length carries the text past its embedded NUL; built from the bare literal, the
// string would stop there and the NUL would go untested.
const std::string kNastyText = std::string("quote ' \" semicolon ; nul \0 end \xe4\xb8\xad", 30);

// Fills a store without saving it, so each caller decides when and whether the values reach a
// file. ExpectValues is its counterpart: a value added or changed here needs the same change
// there.
void WriteValues(KeyValueStore& s) {
    s.SetInt("coin", 1234);
    s.SetInt("min", INT_MIN);
    s.SetInt("max", INT_MAX);
    s.SetFloat("sensitivity", 0.1f);
    s.SetFloat("big", std::numeric_limits<float>::max());
    // 638400000000000000 is far beyond INT_MAX (2147483647), so a count of this size has to travel
    // as text.
    s.SetString("firstLaunchTicks", "638400000000000000");
    s.SetString("empty", "");
    s.SetString(kNastyKey, kNastyText);
}

// Floats are compared with EXPECT_EQ, not a tolerance: 0.1f has to come back as exactly the same
// float, so a save that rounds it would fail here.
void ExpectValues(const KeyValueStore& s) {
    EXPECT_EQ(s.GetInt("coin"), 1234);
    EXPECT_EQ(s.GetInt("min"), INT_MIN);
    EXPECT_EQ(s.GetInt("max"), INT_MAX);
    EXPECT_EQ(s.GetFloat("sensitivity"), 0.1f);
    EXPECT_EQ(s.GetFloat("big"), std::numeric_limits<float>::max());
    EXPECT_EQ(s.GetString("firstLaunchTicks"), "638400000000000000");
    // An empty string is a stored value, not a missing one. If the store mixed the two up, the
    // next check would get "fallback" instead.
    EXPECT_TRUE(s.HasKey("empty"));
    EXPECT_EQ(s.GetString("empty", "fallback"), "");
    EXPECT_EQ(s.GetString(kNastyKey), kNastyText);
}

// Every check runs on the in-memory store and on a file-backed one.
class KeyValueStoreKinds : public ::testing::TestWithParam<bool> {
protected:
    // The stores are locals of the test bodies, so they are closed before this member, and the
    // folder behind it, goes away.
    testsupport::TempDir dir;
    // The test parameter picks the kind: true opens a store on a file in the temporary folder,
    // false uses the constructor without a path.
    std::unique_ptr<KeyValueStore> Make() {
        return GetParam() ? std::make_unique<KeyValueStore>(dir / KeyValueStore::kFileName)
                          : std::make_unique<KeyValueStore>();
    }
};

// A key holds one value of one kind. A getter of another kind returns the caller's default and
// does not convert, and setting the key with a new kind replaces the old value: after
// SetString("k", "5"), GetInt("k", 9) gives 9, not 5.
TEST_P(KeyValueStoreKinds, TypedValuesAreKeptApart) {
    auto s = Make();
    s->SetInt("k", 5);
    EXPECT_EQ(s->GetInt("k", 9), 5);
    EXPECT_EQ(s->GetFloat("k", 1.5f), 1.5f) << "an int is not read as a float";
    EXPECT_EQ(s->GetString("k", "d"), "d") << "nor as text";
    s->SetString("k", "5");
    EXPECT_EQ(s->GetInt("k", 9), 9) << "text that looks like a number stays text";
    EXPECT_EQ(s->GetString("k"), "5");
    s->SetFloat("k", 2.f);
    EXPECT_EQ(s->GetInt("k", 9), 9);
    EXPECT_EQ(s->GetFloat("k"), 2.f);
    EXPECT_EQ(s->GetInt("missing", 7), 7);
    EXPECT_FALSE(s->HasKey("missing"));
}

TEST_P(KeyValueStoreKinds, DeleteKeyAndDeleteAll) {
    auto s = Make();
    WriteValues(*s);
    s->DeleteKey("coin");
    // Deleting a key that was never set must leave the other entries alone, which the check on
    // "min" confirms.
    s->DeleteKey("never-there");
    EXPECT_FALSE(s->HasKey("coin"));
    EXPECT_TRUE(s->HasKey("min"));
    s->DeleteAll();
    EXPECT_FALSE(s->HasKey("min"));
    // Set after the wipe and before the save, so the pending DeleteAll must not take this newer
    // value with it.
    s->SetInt("after", 1);
    // A store made without a path also reports success here and has nothing left unsaved. That
    // differs from a store that was given a path it cannot use, whose Save returns false.
    EXPECT_TRUE(s->Save());
    EXPECT_EQ(s->GetInt("after"), 1);
    EXPECT_FALSE(s->hasUnsavedChanges());
}

TEST_P(KeyValueStoreKinds, NaNIsRefusedAndTheKeyKeepsItsValue) {
    auto s = Make();
    s->SetFloat("f", 1.f);
    // Capturing starts after the valid value is set, so the warning looked for below belongs to
    // the refused NaN.
    engine::LogCapture log;
    s->SetFloat("f", std::nanf(""));
    EXPECT_EQ(s->GetFloat("f"), 1.f);
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "NaN"));
}

INSTANTIATE_TEST_SUITE_P(Stores, KeyValueStoreKinds, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "File" : "Memory"; });

TEST(KeyValueStore, SavedValuesComeBackWithTheirKinds) {
    testsupport::TempDir dir;
    // The folder "sub" does not exist yet, so the store has to create it before it can open its
    // file.
    const fs::path file = dir / "sub" / KeyValueStore::kFileName;
    {
        // The inner scope closes this store before the second one opens the same file, so the
        // later checks read what was saved and not what was in memory.
        KeyValueStore s(file);
        ASSERT_TRUE(s.persistent());
        WriteValues(s);
        EXPECT_TRUE(s.hasUnsavedChanges());
        ASSERT_TRUE(s.Save());
        EXPECT_FALSE(s.hasUnsavedChanges());
        // The key is saved before it is deleted, so the delete has to remove an entry already in
        // the file. Without the save in between, it would just cancel a pending write.
        s.SetInt("doomed", 1);
        ASSERT_TRUE(s.Save());
        s.DeleteKey("doomed");
        ASSERT_TRUE(s.Save());
        s.SetInt("pending", 3);  // left for the close to save
    }
    KeyValueStore s(file);
    ExpectValues(s);
    EXPECT_FALSE(s.HasKey("doomed")) << "a saved delete stays deleted";
    EXPECT_EQ(s.GetInt("pending"), 3) << "closing the store saves what is pending";
}

TEST(KeyValueStore, DeleteAllIsSavedToo) {
    testsupport::TempDir dir;
    const fs::path file = dir / KeyValueStore::kFileName;
    {
        KeyValueStore s(file);
        WriteValues(s);
        s.Save();
        // The wipe and the new value go out in one save, so their order matters: applied the other
        // way round, "kept" would be lost with the old entries.
        s.DeleteAll();
        s.SetInt("kept", 1);
        s.Save();
    }
    KeyValueStore s(file);
    EXPECT_FALSE(s.HasKey("max"));
    EXPECT_FALSE(s.HasKey(kNastyKey));
    EXPECT_EQ(s.GetInt("kept"), 1);
}

// A child process saves and is killed at once with SIGKILL: nothing of that save may be lost.
TEST(KeyValueStore, ASaveSurvivesAKillRightAfterIt) {
    testsupport::TempDir dir;
    const fs::path file = dir / KeyValueStore::kFileName;
    // The child reports through `saved` once its save has returned. Nothing is ever written to
    // `hold`; the child's read on it just keeps the process alive until the kill.
    int saved[2], hold[2];
    ASSERT_EQ(pipe(saved), 0);
    ASSERT_EQ(pipe(hold), 0);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(saved[0]);
        // Without this, the child's own copy of the write end would keep its read on `hold`
        // blocked even after the parent was gone.
        close(hold[1]);
        KeyValueStore s(file);
        WriteValues(s);
        const char ok = s.Save() ? 'y' : 'n';
        // Set after the save and left pending. Closing the store would save it, so its absence
        // later shows that the child died without an orderly close.
        s.SetInt("unsaved", 1);
        (void)!write(saved[1], &ok, 1);
        char never;
        (void)!read(hold[0], &never, 1);  // blocks until killed
        // Leaves without running destructors, so even if the read returned, the store would not be
        // closed and "unsaved" would not be saved.
        _exit(0);
    }
    // With the parent's copy closed, a child that dies early makes the read below return 0 instead
    // of blocking for good.
    close(saved[1]);
    close(hold[0]);
    char ok = 0;
    // Waits for the child's verdict, so the kill cannot land before Save has returned.
    ASSERT_EQ(read(saved[0], &ok, 1), 1);
    EXPECT_EQ(ok, 'y');
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    close(saved[0]);
    close(hold[1]);
    // A child that exited by itself would prove nothing about a kill, so the cause of death is
    // checked before the file is.
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);

    engine::LogCapture log;
    KeyValueStore s(file);
    EXPECT_TRUE(s.persistent());
    ExpectValues(s);
    EXPECT_FALSE(s.HasKey("unsaved"));
    EXPECT_EQ(log.Count(LogLevel::Warning), 0u);
}

// Two copies of the game start on one fresh data folder at the same moment: both must get the file,
// not one of them a store in memory that saves nothing. One is then killed, the other quits; both
// saves are there at the next start. Released together through a pipe, many times over, since the
// race is lost only now and then.
TEST(KeyValueStore, TwoProcessesCreatingOneStoreBothKeepTheirSaves) {
    constexpr int kRounds = 40;
    for (int round = 0; round < kRounds; ++round) {
        testsupport::TempDir dir;
        const fs::path file = dir / "fresh" / KeyValueStore::kFileName;
        // Neither pipe carries data. Closing the write end of `go` starts both children, and
        // closing that of `hold` lets the surviving one finish.
        int go[2], hold[2];
        ASSERT_EQ(pipe(go), 0);
        ASSERT_EQ(pipe(hold), 0);
        pid_t children[2];
        int answers[2];
        for (int i = 0; i < 2; ++i) {
            int answer[2];
            ASSERT_EQ(pipe(answer), 0);
            children[i] = fork();
            ASSERT_GE(children[i], 0);
            if (children[i] == 0) {
                // The read on `go` returns when no process holds its write end any more. Each
                // child inherits a copy, so one left open here would keep both children waiting.
                close(go[1]);
                close(hold[1]);
                close(answer[0]);
                char never;
                (void)!read(go[0], &never, 1);  // returns when the parent closes its end
                engine::LogCapture log;
                // Holds the first thing that went wrong, checked in the order persistent, saved,
                // no warnings; 'y' means that all three were fine.
                char verdict = 'y';
                {
                    // The scope closes the store before _exit, which would skip its destructor.
                    // The second copy therefore quits in an orderly way, while the first is killed
                    // inside the scope.
                    KeyValueStore s(file);
                    // Each copy writes its own key, copy0 = 1 and copy1 = 2, so a save that
                    // overwrote the other's whole file would show as a missing key.
                    s.SetInt("copy" + std::to_string(i), i + 1);
                    if (!s.persistent())
                        verdict = 'm';
                    else if (!s.Save())
                        verdict = 's';
                    else if (log.Count(LogLevel::Warning) > 0)
                        verdict = 'w';
                    (void)!write(answer[1], &verdict, 1);
                    (void)!read(hold[0], &never, 1);  // the first copy is killed here
                }
                _exit(0);
            }
            close(answer[1]);
            answers[i] = answer[0];
        }
        close(go[0]);
        close(hold[0]);
        // The parent's copy is the last write end to go, so this releases both children at nearly
        // the same moment.
        close(go[1]);
        for (int i = 0; i < 2; ++i) {
            char verdict = 0;
            EXPECT_EQ(read(answers[i], &verdict, 1), 1);
            EXPECT_EQ(verdict, 'y') << "round " << round << ", copy " << i
                                    << " (m: in memory only, s: save failed, w: a warning)";
            close(answers[i]);
        }
        // The kill must come before `hold` is closed. The other way round, the first copy could
        // see the pipe end and exit normally, and the WIFSIGNALED check would fail.
        kill(children[0], SIGKILL);
        close(hold[1]);
        int status[2] = {};
        // Both children must be gone before the file is opened again, so that the store below is a
        // true next start.
        for (int i = 0; i < 2; ++i)
            waitpid(children[i], &status[i], 0);
        EXPECT_TRUE(WIFSIGNALED(status[0]));
        EXPECT_TRUE(WIFEXITED(status[1]) && WEXITSTATUS(status[1]) == 0);

        engine::LogCapture log;
        KeyValueStore s(file);
        EXPECT_TRUE(s.persistent());
        EXPECT_EQ(s.GetInt("copy0"), 1) << "round " << round;
        EXPECT_EQ(s.GetInt("copy1"), 2) << "round " << round;
        EXPECT_EQ(log.Count(LogLevel::Warning), 0u);
        // The EXPECT checks do not end the test, so a failed round stops the loop here and the
        // rest do not repeat the same messages.
        if (::testing::Test::HasFailure()) break;
    }
}

// Works on the file through SQLite directly, to put in it what the store itself would not write. A
// failed ASSERT returns from this helper only; the calling test carries on.
void Sql(const fs::path& file, const char* sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    sqlite3_close(db);
}

// Builds a real store first and then spoils its middle. The 2000 values of 40 characters come to
// 80000 bytes, well over the 12288 that the size check asks for.
void DamagePages(const fs::path& file) {
    {
        KeyValueStore s(file);
        for (int i = 0; i < 2000; ++i)
            s.SetString("key" + std::to_string(i), std::string(40, 'v'));
        s.Save();
    }
    std::string bytes = *engine::Files::ReadAll(file);
    ASSERT_GT(bytes.size(), 3 * 4096u);
    // Overwrites bytes 4096 to 12287. The first 4096, which include SQLite's file header, stay
    // intact, so the file still looks like a database and the damage shows only further in.
    for (size_t i = 4096; i < 3 * 4096; ++i)
        bytes[i] = static_cast<char>(0xA5);
    ASSERT_TRUE(engine::Files::WriteAll(file, bytes));
}

struct BrokenCase {
    const char* name;
    // Gets a path where no file exists yet and must leave the broken file there; the test reads it
    // back straight after the call.
    std::function<void(const fs::path&)> make;
};

// gtest shows the case by its name, never by its bytes.
void PrintTo(const BrokenCase& c, std::ostream* os) {
    *os << c.name;
}

class KeyValueStoreBroken : public ::testing::TestWithParam<BrokenCase> {};

TEST_P(KeyValueStoreBroken, IsMovedAsideAndAFreshStoreWorks) {
    testsupport::TempDir dir;
    const fs::path file = dir / KeyValueStore::kFileName;
    GetParam().make(file);
    // Read before the store touches the file, so that the copy moved aside can be compared with it
    // byte for byte.
    const std::string original = *engine::Files::ReadAll(file);
    {
        engine::LogCapture log;
        KeyValueStore s(file);
        EXPECT_TRUE(s.persistent());
        EXPECT_TRUE(log.Contains(LogLevel::Error, "moved it to"));
        // DamagePages did store "key1", so finding it here would mean the damaged file was still
        // in use.
        EXPECT_FALSE(s.HasKey("key1"));
        s.SetInt("coin", 5);
        ASSERT_TRUE(s.Save());
    }
    bool keptAside = false;
    // The new name is not known in advance, so the folder is searched by prefix. A write-ahead log
    // moved along with the file would match too, and is skipped because its bytes are not those of
    // the database.
    for (const auto& e : fs::directory_iterator(dir.path()))
        if (e.path().filename().string().rfind("keyvalue.db.broken-", 0) == 0 &&
            e.path().string().find("-wal") == std::string::npos)
            keptAside = engine::Files::ReadAll(e.path()) == original;
    EXPECT_TRUE(keptAside) << "the broken file is kept, byte for byte";
    engine::LogCapture log;
    // The second start has to find a healthy file: the replacement keeps its value and opens
    // without a warning.
    KeyValueStore again(file);
    EXPECT_EQ(again.GetInt("coin"), 5);
    EXPECT_EQ(log.Count(LogLevel::Warning), 0u);
}

// Three kinds of damage: bytes that are no SQLite file, a valid database whose kv table has other
// columns, and a real store with overwritten content.
INSTANTIATE_TEST_SUITE_P(
    Files, KeyValueStoreBroken,
    ::testing::Values(BrokenCase{"NotADatabase",
                                 [](const fs::path& f) {
                                     engine::Files::WriteAll(
                                         f, std::string(5000, 'x') + "garbage, not a database");
                                 }},
                      BrokenCase{"ForeignLayout",
                                 [](const fs::path& f) { Sql(f, "CREATE TABLE kv (a, b)"); }},
                      BrokenCase{"DamagedPages", DamagePages}),
    [](const auto& info) { return info.param.name; });

TEST(KeyValueStore, EntriesOfAnUnknownFormReadAsMissing) {
    testsupport::TempDir dir;
    const fs::path file = dir / KeyValueStore::kFileName;
    {
        KeyValueStore s(file);
        s.SetInt("good", 1);
        s.Save();
    }
    // A row is key, kind, value. The first has an unknown kind, the second is marked as an int but
    // holds text, and the third holds 9999999999, which is more than INT_MAX.
    Sql(file,
        "INSERT INTO kv VALUES ('kind', 9, 1); INSERT INTO kv VALUES ('mixed', 0, 'text');"
        "INSERT INTO kv VALUES ('wide', 0, 9999999999)");
    engine::LogCapture log;
    KeyValueStore s(file);
    EXPECT_EQ(s.GetInt("good"), 1);
    for (const char* key : {"kind", "mixed", "wide"})
        EXPECT_FALSE(s.HasKey(key)) << key;
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "3 entries"));
}

TEST(KeyValueStore, AnUnusablePlaceLeavesAWorkingStoreInMemory) {
    testsupport::TempDir dir;
    ASSERT_TRUE(engine::Files::WriteAll(dir / "plain", "a file, not a folder"));
    engine::LogCapture log;
    // "plain" is a file, so no folder of that name can be made and the store cannot get its file.
    // It has to carry on in memory.
    KeyValueStore s(dir / "plain" / KeyValueStore::kFileName);
    EXPECT_FALSE(s.persistent());
    EXPECT_TRUE(log.Contains(LogLevel::Error, "kept in memory"));
    s.SetInt("coin", 3);
    EXPECT_FALSE(s.Save()) << "nothing reached a disk";
    // The failed save leaves the change pending, so a caller can still tell that it is not stored.
    EXPECT_TRUE(s.hasUnsavedChanges());
    EXPECT_EQ(s.GetInt("coin"), 3);
    EXPECT_EQ(engine::Files::ReadAll(dir / "plain"), "a file, not a folder");
}

// The saved game in a place that cannot be written: read as it is (the player keeps seeing every level
// and coin), said to be unsaved, and the file left exactly as it was.
struct UnwritableCase {
    const char* name;
    // Makes the place unwritable for the life of what it returns.
    std::function<std::shared_ptr<void>(const fs::path& dir, const fs::path& file)> make;
};

void PrintTo(const UnwritableCase& c, std::ostream* os) {
    *os << c.name;
}

// Sets a mode for the while, and gives the old one back (the folder must be removable afterwards).
std::shared_ptr<void> Chmod(const fs::path& path, mode_t mode) {
    struct stat before {};
    stat(path.c_str(), &before);
    chmod(path.c_str(), mode);
    // A shared_ptr built from nullptr and a deleter still runs the deleter when its last owner
    // goes, which makes it a plain scope guard. The mask keeps the permission bits of st_mode and
    // drops the file type.
    return std::shared_ptr<void>(nullptr,
                                 [path, before](void*) { chmod(path.c_str(), before.st_mode & 07777); });
}

// The same, with the mode obeyed for the while even by root.
std::shared_ptr<void> WithMode(const fs::path& path, mode_t mode) {
    auto restore = Chmod(path, mode);
    auto obey = std::make_shared<testsupport::ObeyFileModes>();
    // The lambda holds the last references to both guards and releases them in the reverse order
    // of their making: modes stop being enforced first, then the old mode returns. It is mutable
    // because reset changes the captured copies.
    return std::shared_ptr<void>(nullptr, [restore, obey](void*) mutable {
        obey.reset();
        restore.reset();
    });
}

class KeyValueStoreUnwritable : public ::testing::TestWithParam<UnwritableCase> {};

TEST_P(KeyValueStoreUnwritable, ShowsTheSavedGameAndSavesNothing) {
    testsupport::TempDir dir;
    const fs::path folder = dir / "data";
    const fs::path file = folder / KeyValueStore::kFileName;
    {
        KeyValueStore s(file);
        WriteValues(s);
        ASSERT_TRUE(s.Save());
    }
    const std::string before = *engine::Files::ReadAll(file);
    {
        // Declared before the store, so it is destroyed after it. The store therefore also closes
        // while the place is unwritable; if writing came back earlier, the close could save the
        // pending 99 over the old game.
        auto unwritable = GetParam().make(folder, file);
        engine::LogCapture log;
        KeyValueStore s(file);
        ExpectValues(s);
        EXPECT_TRUE(s.savesFail());
        EXPECT_TRUE(log.Contains(LogLevel::Error, "progress is not being saved"));
        s.SetInt("coin", 99);
        s.SetInt("level", 6);
        EXPECT_FALSE(s.Save()) << "a save that cannot happen is not reported as done";
        EXPECT_EQ(s.GetInt("coin"), 99) << "the run goes on with its own values";
    }
    // Compares the whole file, so a change that the getters would not show is caught as well.
    EXPECT_EQ(engine::Files::ReadAll(file), before) << "nothing was written to the saved game";
    engine::LogCapture log;
    KeyValueStore again(file);
    EXPECT_FALSE(again.savesFail());
    // The place is writable again, and "coin" must read 1234 as first saved, not the 99 set during
    // the unwritable run.
    ExpectValues(again);
    EXPECT_FALSE(again.HasKey("level"));
    EXPECT_EQ(log.Count(LogLevel::Warning), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Places, KeyValueStoreUnwritable,
    ::testing::Values(UnwritableCase{"ReadOnlyFile",
                                     [](const fs::path&, const fs::path& f) { return WithMode(f, 0444); }},
                      UnwritableCase{"ReadOnlyFolder",
                                     [](const fs::path& d, const fs::path&) { return WithMode(d, 0555); }},
                      UnwritableCase{"FullDisk",
                                     [](const fs::path&, const fs::path&) {
                                         // The cast hides the type, but the shared_ptr still
                                         // destroys the real FullDisk object when its last owner
                                         // goes, which ends the full disk.
                                         return std::static_pointer_cast<void>(
                                             std::make_shared<testsupport::FullDisk>());
                                     }}),
    [](const auto& info) { return info.param.name; });

// A run killed right after a save leaves that save in the write-ahead log only; when the folder and its
// files have since become read-only, it must still show.
TEST(KeyValueStore, AReadOnlyStoreStillShowsTheSavesKeptInTheLogOfAKilledRun) {
    testsupport::TempDir dir;
    const fs::path folder = dir / "data";
    const fs::path file = folder / KeyValueStore::kFileName;
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        KeyValueStore s(file);
        WriteValues(s);
        // Set up after the store is open and filled, so that it is the save below that ends the
        // process.
        auto end = testsupport::EndProcessAfterCommits(1);
        s.Save();
        // Reached only if the save did not end the process; the parent's check for SIGKILL then
        // fails.
        _exit(1);
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
    fs::path wal = file;
    // += adds the suffix to the file name itself, where / would name a file inside a folder.
    wal += "-wal";
    ASSERT_GT(fs::file_size(wal), 0u) << "the save is in the log, not yet in the file";
    fs::path shm = file;
    shm += "-shm";
    std::vector<std::shared_ptr<void>> readOnly;
    // The log and its shared-memory index are made read-only along with the database, so the saved
    // values have to be found without writing to any of them.
    for (const fs::path& f : {file, wal, shm, folder})
        readOnly.push_back(Chmod(f, f == folder ? 0555 : 0444));
    // Declared after the mode guards and before the store, so the modes are obeyed until the store
    // is closed, and are put back after that.
    testsupport::ObeyFileModes obey;
    engine::LogCapture log;
    KeyValueStore s(file);
    EXPECT_TRUE(s.savesFail());
    ExpectValues(s);
    EXPECT_FALSE(log.Contains(LogLevel::Warning, "write-ahead log"));
}

// The disk fills during the run: the save fails and stays pending, the store says once that saves
// stopped, and the first save after room is found again writes it all.
TEST(KeyValueStore, ADiskThatFillsMidRunLosesNothingOnceItHasRoom) {
    testsupport::TempDir dir;
    const fs::path file = dir / KeyValueStore::kFileName;
    {
        KeyValueStore s(file);
        s.SetInt("coin", 1);
        ASSERT_TRUE(s.Save());
        int stopped = 0;
        s.savesStopped.Subscribe([&] { ++stopped; });
        {
            testsupport::FullDisk full;
            // Checks that the full disk is really in effect; without it, the failures expected
            // below would say nothing.
            ASSERT_TRUE(full.ok());
            engine::LogCapture log;
            s.SetInt("coin", 2);
            EXPECT_FALSE(s.Save());
            // A second change and a second failed save: the pending set has to grow to hold both
            // keys, and `stopped` must not count again.
            s.SetInt("gem", 3);
            EXPECT_FALSE(s.Save());
            EXPECT_TRUE(s.savesFail());
            EXPECT_TRUE(s.hasUnsavedChanges());
            EXPECT_TRUE(log.Contains(LogLevel::Error, "progress is not being saved"));
        }
        EXPECT_EQ(stopped, 1) << "told once, not at every save";
        // Nothing is set again before this save, so coin = 2 and gem = 3 can only come from the
        // changes left pending by the two failed ones.
        EXPECT_TRUE(s.Save());
        EXPECT_FALSE(s.savesFail());
    }
    // Opened anew after the first store has closed, so both values are read from the file and not
    // from memory.
    KeyValueStore again(file);
    EXPECT_EQ(again.GetInt("coin"), 2);
    EXPECT_EQ(again.GetInt("gem"), 3);
}

}  // namespace
