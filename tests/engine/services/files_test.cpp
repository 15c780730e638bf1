// Whole-file writes, folders, and joins that keep names from servers inside their folder.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <fstream>

#include "engine/core/log.h"
#include "engine/services/files.h"
#include "support/processes.h"
#include "support/temp_dir.h"
#include "support/unwritable.h"

using engine::Files;
namespace fs = std::filesystem;

namespace {

// One name handed to Join and the outcome it must have; a null expected value marks a refusal, so
// a single test body serves both kinds of row.
struct JoinCase {
    const char* name;
    const char* expected;  // relative to the folder; nullptr when refused
};

// gtest shows the case by its name, never by its bytes.
void PrintTo(const JoinCase& c, std::ostream* os) {
    *os << '"' << c.name << "\" to " << (c.expected ? c.expected : "refused");
}

class FilesJoin : public ::testing::TestWithParam<JoinCase> {};

// Both outcomes are checked in the log as well as in the result: a name that joins leaves no
// warning, and a refused one leaves a warning saying so.
TEST_P(FilesJoin, KeepsNamesInsideTheFolder) {
    const JoinCase& c = GetParam();
    engine::LogCapture log;
    const fs::path folder = "/data/MoreGame";
    auto joined = Files::Join(folder, c.name);
    if (c.expected) {
        ASSERT_TRUE(joined.has_value());
        // Paths compare element by element, so for "./a.png" a result that still carried the "."
        // would differ from /data/MoreGame/a.png.
        EXPECT_EQ(*joined, folder / c.expected);
        EXPECT_EQ(log.Count(engine::LogLevel::Warning), 0u);
    } else {
        // gtest evaluates the streamed message only when the check fails, which is just when
        // joined holds a path; that is why it may be dereferenced here.
        EXPECT_FALSE(joined.has_value()) << "joined to " << joined->string();
        EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "refused the name"));
    }
}

// "...png" merely begins with dots and is an ordinary name, while ".." as a whole element is
// refused even where the path would not climb out: "a/.." comes back to the folder itself. "", "."
// and "./" are refused for the same reason, as they name the folder and nothing in it.
INSTANTIATE_TEST_SUITE_P(Names, FilesJoin,
                         ::testing::Values(JoinCase{"a1b2.png", "a1b2.png"},
                                           JoinCase{"cache/a.mp4", "cache/a.mp4"},
                                           JoinCase{"./a.png", "a.png"}, JoinCase{"a//b", "a/b"},
                                           JoinCase{"...png", "...png"}, JoinCase{"../a.png", nullptr},
                                           JoinCase{"..", nullptr}, JoinCase{"a/../../kv.db", nullptr},
                                           JoinCase{"a/..", nullptr}, JoinCase{"/etc/passwd", nullptr},
                                           JoinCase{"", nullptr}, JoinCase{".", nullptr},
                                           JoinCase{"./", nullptr}));

TEST(FilesJoinBytes, AnEmptyFolderIsTheCurrentOne) {
    // An optional equals a plain path only when it holds one, so this covers both the success and
    // the value, which gains no leading slash from the empty folder.
    EXPECT_EQ(Files::Join("", "a.png"), fs::path("a.png"));
}

// The length of 10 is what carries the bytes after the NUL into the string. Built from the literal
// alone it would stop at "a", and the climbing part that a C call would never see would not be
// tested.
TEST(FilesJoinBytes, RefusesANulByte) {
    engine::LogCapture log;
    EXPECT_FALSE(Files::Join("/data", std::string("a\0/../../x", 10)).has_value());
}

// Links inside the data folder, put there by anyone: a name is judged by where an open would land.
TEST(FilesJoinLinks, RefusesNamesThatALinkLeadsOutOfTheFolder) {
    testsupport::TempDir dir;
    const fs::path data = dir / "data";
    // The parent data is made along with sub; both have to exist before links can be placed in
    // them.
    ASSERT_TRUE(Files::CreateFolder(data / "sub"));
    ASSERT_TRUE(Files::CreateFolder(dir / "outside"));
    ASSERT_TRUE(Files::WriteAll(dir / "outside" / "secret.txt", "secret"));
    // A relative target is read from the folder that holds the link, so "out" in data needs one
    // "../" to reach outside, while "sub/deeper" needs two. "up" leads through sub and back to
    // data itself, and "loop" points at itself and so never resolves.
    const std::pair<const char*, fs::path> links[] = {
        {"out", "../outside"},
        {"abs", dir / "outside"},
        {"secret", "../outside/secret.txt"},
        {"new", "../outside/new.txt"},  // leads to a file not made yet
        {"inner", "sub"},
        {"up", "sub/.."},
        {"loop", "loop"},
        {"sub/deeper", "../../outside"},
    };
    // On POSIX this makes the same link as create_symlink would, so it also serves for the targets
    // that are a file, are missing or are the link itself.
    for (const auto& [name, target] : links)
        fs::create_directory_symlink(target, data / name);
    fs::create_directory_symlink(data, dir / "linked-data");

    // A row gives the folder, the name and whether Join accepts it. "up" and "up/a.png" show the
    // difference that matters: the first lands on the folder itself and is refused, the second
    // lands on a file directly inside it and is accepted.
    struct Case {
        fs::path folder;
        const char* name;
        bool joined;
    } cases[] = {
        {data, "out/secret.txt", false},
        {data, "out", false},
        {data, "abs/x.png", false},
        {data, "secret", false},
        {data, "new", false},
        {data, "new/x", false},
        {data, "loop/a", false},
        {data, "sub/deeper/x", false},
        {data, "up", false},  // the folder itself
        {data, "inner/a.png", true},
        {data, "up/a.png", true},
        {data, "sub/a.png", true},
        {data, "plain.png", true},
        {dir / "linked-data", "a.png", true},  // the folder itself may be a link
        {dir / "linked-data", "out/secret.txt", false},
    };
    for (const Case& c : cases) {
        // A fresh capture for each row keeps the warning of an earlier refusal from satisfying a
        // later one.
        engine::LogCapture log;
        auto joined = Files::Join(c.folder, c.name);
        EXPECT_EQ(joined.has_value(), c.joined) << c.folder.filename() << " " << c.name;
        if (joined) {
            // The accepted path is the one that was asked for, with its links unresolved:
            // "inner/a.png" stays under inner and is not rewritten to sub.
            EXPECT_EQ(*joined, c.folder / c.name);
        } else {
            EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "refused the name")) << c.name;
        }
    }
    EXPECT_EQ(Files::ReadAll(dir / "outside" / "secret.txt"), "secret");
}

TEST(Files, WriteAllReplacesTheFileWholeAndLeavesNoTemporaryBehind) {
    testsupport::TempDir dir;
    const fs::path file = dir / "ZPLocalData.txt";
    // The 11 bytes include a NUL and are longer than the next write. Written over in place without
    // being cut short, the file would read "secondbytes" instead of "second".
    ASSERT_TRUE(Files::WriteAll(file, std::string("first\0bytes", 11)));
    ASSERT_TRUE(Files::WriteAll(file, "second"));
    EXPECT_EQ(Files::ReadAll(file), "second");
    // Empty content is a valid write: it makes a file that reads back as an empty string, which
    // differs from the none that a missing file gives.
    ASSERT_TRUE(Files::WriteAll(dir / "empty", ""));
    EXPECT_EQ(Files::ReadAll(dir / "empty"), "");
    size_t entries = 0;
    // The folder should hold just the two files written above; a temporary left by any of the
    // three writes would raise the count.
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir.path()))
        ++entries;
    EXPECT_EQ(entries, 2u);
}

TEST(Files, WriteAllWithAPrivateModeMakesAFileOnlyTheOwnerCanRead) {
    testsupport::TempDir dir;
    ASSERT_TRUE(Files::WriteAll(dir / "token", "x", 0600));
    struct stat st {};
    ASSERT_EQ(::stat((dir / "token").c_str(), &st), 0);
    // The mask drops the file type bits that st_mode also carries and leaves the nine permission
    // bits to compare.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST(Files, FailuresReturnFalseOrNoneWithALogLine) {
    testsupport::TempDir dir;
    engine::LogCapture log;
    // WriteAll does not make the missing parent folder; the caller has to create it first.
    EXPECT_FALSE(Files::WriteAll(dir / "missing" / "a.txt", "x"));
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "cannot write"));
    EXPECT_FALSE(Files::ReadAll(dir / "missing.txt").has_value());
    EXPECT_FALSE(Files::ReadAll(dir.path()).has_value()) << "a folder is not a file";
    ASSERT_TRUE(Files::WriteAll(dir / "plain", "x"));
    // A plain file stands where a parent folder would be needed, so the path cannot be made.
    EXPECT_FALSE(Files::CreateFolder(dir / "plain" / "sub"));
    EXPECT_FALSE(Files::DeleteFolder(dir / "plain")) << "refuses to delete a file as a folder";
    EXPECT_TRUE(Files::IsFile(dir / "plain"));
    // A name the system cannot even look up: an answer, not an exception.
    log.Clear();
    // Common Linux file systems allow 255 bytes in one name, so 256 is the shortest that fails,
    // and it fails at the lookup, before anything could be created.
    EXPECT_FALSE(Files::CreateFolder(dir / std::string(256, 'a')));
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "File name too long"));
    // Nor is a folder under one that may not be entered.
    ASSERT_TRUE(Files::CreateFolder(dir / "locked"));
    chmod((dir / "locked").c_str(), 0);
    {
        // Root passes by permission bits, so a folder of mode 0 stops the call only while the
        // process is bound by them. The braces end this object before the mode is put back.
        testsupport::ObeyFileModes obey;
        ASSERT_TRUE(obey.ok());
        log.Clear();
        EXPECT_FALSE(Files::CreateFolder(dir / "locked" / "data"));
        EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "Permission denied"));
    }
    // The owner needs entry again before dir goes out of scope.
    chmod((dir / "locked").c_str(), 0700);
}

TEST(Files, FoldersAreCreatedWithParentsAndDeletedWithTheirContent) {
    testsupport::TempDir dir;
    const fs::path nested = dir / "MoreGame" / "videos";
    ASSERT_TRUE(Files::CreateFolder(nested));
    // Creating and deleting are both repeatable: a folder that is already there, or already gone,
    // counts as success, so callers need no check beforehand.
    ASSERT_TRUE(Files::CreateFolder(nested)) << "already there is fine";
    ASSERT_TRUE(Files::WriteAll(nested / "a.mp4", "v"));
    EXPECT_TRUE(Files::Exists(nested / "a.mp4"));
    EXPECT_TRUE(Files::IsFile(nested / "a.mp4"));
    EXPECT_FALSE(Files::IsFile(nested));
    ASSERT_TRUE(Files::DeleteFolder(dir / "MoreGame"));
    EXPECT_FALSE(Files::Exists(dir / "MoreGame"));
    EXPECT_TRUE(Files::DeleteFolder(dir / "MoreGame")) << "gone already is fine";
    ASSERT_TRUE(Files::WriteAll(dir / "f", "x"));
    EXPECT_TRUE(Files::DeleteFile(dir / "f"));
    EXPECT_FALSE(Files::Exists(dir / "f"));
}

TEST(Files, ListingsGiveFoldersOrFilesSortedWhateverOrderTheyWereMadeIn) {
    testsupport::TempDir dir;
    for (const char* name : {"frost", "Canyon", "harbor", "canyon", ".git"})
        ASSERT_TRUE(Files::CreateFolder(dir / name));
    for (const char* name : {"straight40.prefab", "README.md", "curve.prefab", ".hidden"})
        ASSERT_TRUE(Files::WriteAll(dir / name, "x"));
    using Names = std::vector<std::string>;
    // The order is by byte value, so capitals come before small letters: "Canyon", "canyon",
    // "frost". Names that begin with a dot are left out of both listings. The Canyon pair needs a
    // file system that tells case apart.
    EXPECT_EQ(Files::ListFolders(dir.path()), (Names{"Canyon", "canyon", "frost", "harbor"}));
    EXPECT_EQ(Files::ListFiles(dir.path()), (Names{"README.md", "curve.prefab", "straight40.prefab"}));
    EXPECT_EQ(Files::ListFolders(dir / "frost"), Names{}) << "an empty folder lists nothing";

    engine::LogCapture log;
    // None means the folder could not be listed, unlike the empty list above. A missing folder
    // gives it silently, while a path that is a file also logs an error.
    EXPECT_FALSE(Files::ListFolders(dir / "missing").has_value());
    EXPECT_TRUE(log.records().empty()) << "a missing folder is for the caller to report";
    EXPECT_FALSE(Files::ListFiles(dir / "curve.prefab").has_value()) << "a file is not a folder";
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "cannot list"));
}

TEST(Files, MoveAsideKeepsTheBytesUnderANewName) {
    testsupport::TempDir dir;
    ASSERT_TRUE(Files::WriteAll(dir / "store.db", "old"));
    fs::path first = Files::MoveAside(dir / "store.db");
    // The same name is filled again so that the second move starts from the same path as the first
    // and has to find another free name.
    ASSERT_TRUE(Files::WriteAll(dir / "store.db", "newer"));
    fs::path second = Files::MoveAside(dir / "store.db");
    ASSERT_FALSE(first.empty());
    ASSERT_FALSE(second.empty());
    EXPECT_NE(first, second) << "a second broken file does not replace the first";
    EXPECT_EQ(Files::ReadAll(first), "old");
    EXPECT_EQ(Files::ReadAll(second), "newer");
    EXPECT_FALSE(Files::Exists(dir / "store.db"));
}

// A writer killed between its temporary file and the rename leaves the file behind; the next write
// in that folder clears what dead writers left, and only that.
TEST(Files, TheFirstWriteInAFolderRemovesTheTemporariesOfDeadWriters) {
    testsupport::TempDir dir;
    // A second process that stays alive during the test lends its id to a temporary that has to
    // survive.
    testsupport::IdleProcess other;
    ASSERT_GT(other.pid(), 0);
    const std::string dead = std::to_string(testsupport::EndedProcessId());
    const std::string alive = std::to_string(other.pid());
    const std::string self = std::to_string(::getpid());
    // The names that get removed have the form name, then ".tmp-" or ".part-", a process id, a
    // dash and a number. A row is kept when its process is alive, when the number is missing or is
    // not one, or when nothing stands before the marker.
    struct Case {
        std::string name;
        bool kept;
    } cases[] = {
        {"ZPLocalData.txt.tmp-" + dead + "-3", false},
        {"video.mp4.part-" + dead + "-12", false},
        {"device_id.tmp-" + alive + "-1", true},  // another copy of the game, still writing
        {"secrets.json.tmp-" + self + "-7", true},
        {"notes.tmp-" + dead, true},  // not a name we make
        {"notes.tmp-" + dead + "-x", true},
        {".tmp-" + dead + "-1", true},
        {"keep.txt", true},
    };
    // These are made with plain streams and not with Files, so that the WriteAll below is the
    // first write Files does in this folder. Each stream is a temporary object and closes its file
    // at the end of the statement.
    for (const Case& c : cases)
        std::ofstream(dir / c.name) << "partial";
    fs::create_directory(dir / ("folder.tmp-" + dead + "-1"));
    fs::create_directory(dir / "cache");
    std::ofstream(dir / "cache" / ("a.png.part-" + dead + "-1")) << "partial";

    // One write clears the leftovers of other targets too: video.mp4 is not what is being written,
    // yet its partial file goes.
    ASSERT_TRUE(Files::WriteAll(dir / "ZPLocalData.txt", "whole"));
    for (const Case& c : cases)
        EXPECT_EQ(Files::Exists(dir / c.name), c.kept) << c.name;
    EXPECT_TRUE(Files::Exists(dir / ("folder.tmp-" + dead + "-1"))) << "only files are removed";
    EXPECT_TRUE(Files::Exists(dir / "cache" / ("a.png.part-" + dead + "-1")))
        << "another folder waits for its own use";
    EXPECT_EQ(Files::ReadAll(dir / "ZPLocalData.txt"), "whole");
}

}  // namespace
