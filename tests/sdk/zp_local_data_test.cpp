// The SDK's local data file: strict getters, memory-only setters, whole-object saves, and files that
// are missing, empty, broken, not an object, or not yet reachable when the data is first used.
#include <gtest/gtest.h>

#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "engine/core/log.h"
#include "engine/core/process_reset.h"
#include "fake_bridge.h"
#include "sdk/zp_local_data.h"

using engine::LogLevel;
using Quillarbor::ZPLocalData;
using sdktest::FakeBridge;
using json = nlohmann::ordered_json;

namespace {
// Drives the local data singleton through a fake bridge that keeps files in a map, records the
// calls made on it and can be told to fail reads, writes or moves. A typical test seeds the file's
// text, starts the data with the bridge, changes values in memory, saves, and compares the file,
// the texts moved aside and the calls. Two tests use the data before it has a bridge. The
// singleton outlives a table row, so the loops reset it and make a new bridge before each start.
constexpr const char* kFile = ZPLocalData::kFileName;

class LocalDataTest : public ::testing::Test {
protected:
    // Shared with the data under test, so files and failure flags changed after the start still
    // take effect on later saves.
    std::shared_ptr<FakeBridge> bridge = std::make_shared<FakeBridge>();

    void SetUp() override { engine::ResetProcess(); }
    void TearDown() override { engine::ResetProcess(); }
    ZPLocalData& Start() {
        ZPLocalData::Init(bridge);
        return ZPLocalData::Instance();
    }
    // Throws when the file is absent or its text does not parse, which fails the test. Objects of
    // this ordered JSON type compare with their key order, so expected texts must list keys in the
    // order they are saved.
    json File() const { return json::parse(bridge->files.at(kFile)); }
};
}  // namespace

TEST_F(LocalDataTest, GettersGiveOnlyValuesOfTheirOwnJsonType) {
    // 4294967296 is 2^32, which would become 0 if cut to 32 bits, and -2147483649 is one below the
    // smallest int; both must give the fallback, not a wrapped number. 2.0 parses as a
    // floating-point value, so it is no int either, although it equals 2.
    bridge->files[kFile] = R"({"two": 2, "text": "2", "wide": 4294967296, "below": -2147483649,
        "max": 2147483647, "min": -2147483648, "null": null, "real": 2.0, "flag": true, "empty": "",
        "list": [2]})";
    ZPLocalData& data = Start();
    struct Case {
        const char* key;
        // -7 is the fallback passed to GetInt and appears nowhere in the file, so it marks a
        // refused value.
        int asInt;
        const char* asString;
    } cases[] = {
        {"two", 2, "fallback"},
        {"text", -7, "2"},
        {"wide", -7, "fallback"},
        {"below", -7, "fallback"},
        {"max", 2147483647, "fallback"},
        {"min", -2147483647 - 1, "fallback"},
        {"missing", -7, "fallback"},
        {"null", -7, "fallback"},
        {"real", -7, "fallback"},
        {"flag", -7, "fallback"},
        {"empty", -7, ""},
        {"list", -7, "fallback"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(data.GetInt(c.key, -7), c.asInt);
        EXPECT_EQ(data.GetString(c.key, "fallback"), c.asString);
    }
}

TEST_F(LocalDataTest, SettersChangeMemoryAndSaveWritesTheWholeObject) {
    bridge->files[kFile] = R"({"ZP_UUID": "u-1", "ZP_Player_Group_ID": 2})";
    // A copy, so that a write to the map entry cannot change both sides of the later comparison.
    const std::string before = bridge->files[kFile];
    ZPLocalData& data = Start();
    data.SetString(ZPLocalData::ZP_LOGIN_UID, "acc-9");
    data.SetInt(ZPLocalData::ZP_Player_Group_Count, 4);
    EXPECT_EQ(data.GetString(ZPLocalData::ZP_LOGIN_UID, ""), "acc-9");
    EXPECT_EQ(bridge->files[kFile], before) << "a set without a save leaves the file alone";
    // Writing back identical text would pass the comparison above; the call count catches that
    // too.
    EXPECT_EQ(bridge->Count(std::string("write ") + kFile), 0);

    data.Save();
    EXPECT_EQ(File(), json::parse(R"({"ZP_UUID": "u-1", "ZP_Player_Group_ID": 2, "ZP_LOGIN_UID": "acc-9",
                                      "ZP_Player_Group_Count": 4})"));
    // The next run reads back what was saved (the instance goes, the bridge stays).
    ZPLocalData::Singleton::ResetForTests();
    EXPECT_EQ(ZPLocalData::Instance().GetString(ZPLocalData::ZP_UUID, ""), "u-1");
    // The fallback 3 differs from the saved 4, so a lost value cannot pass as a saved one.
    EXPECT_EQ(ZPLocalData::Instance().GetInt(ZPLocalData::ZP_Player_Group_Count, 3), 4);
}

TEST_F(LocalDataTest, FilesThatDoNotReadGiveEmptyDataAndBrokenOnesAreMovedAsideBeforeTheNextSave) {
    // Deep enough to run the stack out when the file is written back.
    const std::string deep =
        R"({"ZP_UUID": "u-1", "x": )" + std::string(100000, '[') + std::string(100000, ']') + "}";
    struct Case {
        const char* name;
        // An absent file and an empty one expect the same: a warning, and nothing to move aside.
        std::optional<std::string> text;  // none: no file
        LogLevel line;
        const char* says;
        bool movedAside;
        // The fake keeps the text of an unreadable file, so the row can check that a file which
        // never got parsed is still moved aside whole.
        bool readFault = false;  // the file is there with its text but cannot be read
    } cases[] = {
        {"missing", std::nullopt, LogLevel::Warning, "ZPLocalData read error str is null", false},
        {"empty", "", LogLevel::Warning, "ZPLocalData read error str is null", false},
        {"cut off", R"({"ZP_UUID": "u-1", "ZP_LOGIN_UID": "ac)", LogLevel::Error,
         "ZPLocalData read ex :", true},
        {"not JSON", "ZP_UUID=u-1", LogLevel::Error, "ZPLocalData read ex :", true},
        {"an array", R"(["u-1"])", LogLevel::Error, "ZPLocalData read ex :", true},
        {"a text", R"("u-1")", LogLevel::Error, "ZPLocalData read ex :", true},
        {"a number", "42", LogLevel::Error, "ZPLocalData read ex :", true},
        {"nested too deep", deep, LogLevel::Error, "nested more than", true},
        {"cannot be read", R"({"ZP_UUID": "u-1", "ZP_TRACK_ID": "t-1"})", LogLevel::Error,
         "is there but cannot be read", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ZPLocalData::ResetForTests();
        bridge = std::make_shared<FakeBridge>();
        if (c.text) bridge->files[kFile] = *c.text;
        if (c.readFault) bridge->unreadable.insert(kFile);
        // Has to exist before Start, because the line about the failed read is logged during it.
        engine::LogCapture log;
        ZPLocalData& data = Start();
        EXPECT_TRUE(log.Contains(c.line, c.says));
        // The root is an empty object even after a file holding an array, a text or a number, so
        // the setter below has an object to write into.
        EXPECT_EQ(data.sJsonRoot, json::object());
        EXPECT_EQ(data.GetString(ZPLocalData::ZP_UUID, "none"), "none");
        EXPECT_TRUE(bridge->movedAside.empty()) << "nothing moves before a save";

        data.SetString(ZPLocalData::ZP_UUID, "u-2");
        data.Save();
        bridge->unreadable.clear();
        EXPECT_EQ(File(), json::parse(R"({"ZP_UUID": "u-2"})"));
        if (c.movedAside) {
            ASSERT_EQ(bridge->movedAside.size(), 1u);
            EXPECT_EQ(bridge->movedAside[0], *c.text);
            // The move has to come before the write: the other way round, the new text would
            // replace the broken one before it was kept. The list also proves a single read.
            const std::vector<std::string> order{std::string("read ") + kFile, std::string("move ") + kFile,
                                                 std::string("write ") + kFile};
            EXPECT_EQ(bridge->calls, order);
        } else {
            EXPECT_TRUE(bridge->movedAside.empty());
        }
        // Moved once: later saves just write.
        data.Save();
        EXPECT_EQ(bridge->movedAside.size(), c.movedAside ? 1u : 0u);
    }
}

TEST_F(LocalDataTest, DataUsedBeforeInitReadsTheFileWhenTheBridgeComesAndNeverWritesUnseen) {
    bridge->files[kFile] = R"({"ZP_UUID": "u-1", "ZP_TRACK_ID": "t-old"})";
    engine::LogCapture log;
    // The reference is used again after Init, so Init must give the bridge to this same instance,
    // not build another.
    ZPLocalData& data = ZPLocalData::Instance();  // no bridge yet
    data.SetString(ZPLocalData::ZP_TRACK_ID, "t-new");
    data.Save();
    // Saving here would replace a file nobody has read yet, and u-1 would be lost.
    EXPECT_TRUE(bridge->calls.empty()) << "without a bridge nothing is read or written";

    ZPLocalData::Init(bridge);
    EXPECT_TRUE(log.Contains(LogLevel::Info, "[ZP]ZPLocalData Init imp"));
    EXPECT_EQ(data.GetString(ZPLocalData::ZP_UUID, ""), "u-1") << "the file is read once the bridge is there";
    // The merge goes key by key: ZP_UUID is only in the file and comes from there, while
    // ZP_TRACK_ID is in both and keeps the value from memory.
    EXPECT_EQ(data.GetString(ZPLocalData::ZP_TRACK_ID, ""), "t-new") << "a value set meanwhile wins";
    // The merge stays in memory; the file still holds t-old until the next Save.
    EXPECT_EQ(bridge->files[kFile], R"({"ZP_UUID": "u-1", "ZP_TRACK_ID": "t-old"})");
    data.Save();
    EXPECT_EQ(File(), json::parse(R"({"ZP_UUID": "u-1", "ZP_TRACK_ID": "t-new"})"));
    EXPECT_EQ(bridge->Count(std::string("read ") + kFile), 1);
}

TEST_F(LocalDataTest, ABrokenFileFoundLateIsMovedAsideAndTheValuesSetMeanwhileSaved) {
    // Only the closing brace is missing, yet nothing is salvaged: u-1 is absent from the saved
    // object and survives only in the copy moved aside.
    bridge->files[kFile] = R"({"ZP_UUID": "u-1")";
    ZPLocalData& data = ZPLocalData::Instance();
    data.SetString(ZPLocalData::ZP_TRACK_ID, "t-new");
    ZPLocalData::Init(bridge);
    data.Save();
    EXPECT_EQ(bridge->movedAside, std::vector<std::string>{R"({"ZP_UUID": "u-1")"});
    EXPECT_EQ(File(), json::parse(R"({"ZP_TRACK_ID": "t-new"})"));
}

TEST_F(LocalDataTest, FailedWritesAndMovesKeepMemoryAndTheFileAndTheNextSaveTriesAgain) {
    struct Case {
        const char* name;
        const char* text;
        bool failWrites, failMoves;
    } cases[] = {
        {"write fails", R"({"ZP_UUID": "u-1"})", true, false},
        {"broken file cannot move", "{broken", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ZPLocalData::ResetForTests();
        bridge = std::make_shared<FakeBridge>();
        bridge->files[kFile] = c.text;
        ZPLocalData& data = Start();
        data.SetString(ZPLocalData::ZP_LOGIN_UID, "acc-9");
        // Set after Start, so the read goes through normally and the failure hits the save alone.
        bridge->failWrites = c.failWrites;
        bridge->failMoves = c.failMoves;
        {
            engine::LogCapture log;
            data.Save();
            EXPECT_TRUE(log.Contains(LogLevel::Error, "ZPLocalData save ex : "));
        }
        // For the broken file this shows that a failed move also holds back the write, which would
        // otherwise destroy the only copy.
        EXPECT_EQ(bridge->files[kFile], c.text);
        EXPECT_EQ(data.GetString(ZPLocalData::ZP_LOGIN_UID, ""), "acc-9");

        bridge->failWrites = bridge->failMoves = false;
        data.Save();
        // Only the key common to both rows is checked: the first row also keeps ZP_UUID from its
        // file, the second starts from nothing.
        EXPECT_EQ(File()[ZPLocalData::ZP_LOGIN_UID], "acc-9");
    }
}

TEST_F(LocalDataTest, AFileThatDoesNotReadNeverHasItsTextQuotedInTheLog) {
    // A login token an older build left in the file, damaged in the ways a parser stops inside or
    // right after it.
    constexpr const char* kToken = "tok-5ecret-77";
    // Ends inside the token's string with no closing quote; the rows add what follows, so each one
    // stops the parser at a different point.
    const std::string before = std::string(R"({"ZP_UUID": "u-1", "ZP_LOGIN_TOKEN": ")") + kToken;
    const struct {
        const char* name;
        std::string text;
    } cases[] = {
        {"cut short in the token", before},
        {"cut short after the token", before + "\""},
        {"a line break in the token", before + "\n\"}"},
        {"a bad escape in the token", before + "\\q\"}"},
        {"a word after the token", before + "\" tok-5ecret-77}"},
        {"a number past a double", R"({"ZP_LOGIN_TOKEN": 77e99999})"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ZPLocalData::ResetForTests();
        bridge = std::make_shared<FakeBridge>();
        bridge->files[kFile] = c.text;
        engine::LogCapture log;
        Start();
        EXPECT_TRUE(log.Contains(LogLevel::Error, "ZPLocalData read ex :"));
        // Searches for a piece from the middle of the token, so a partial quote is caught as well.
        // The JSON library's own error messages repeat the text last read, so logging them
        // unchanged would fail here.
        EXPECT_FALSE(log.Contains("5ecret")) << "the token reached the log";
        // The number is too large for a double, and the library's message for that spells it out.
        EXPECT_FALSE(log.Contains("77e99999")) << "the file's text reached the log";
    }
}
