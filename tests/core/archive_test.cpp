// The persistence facade over the key-value store: bools as the ints 1 and 0, absent keys, who saves,
// a plugged-in back end, and no store at all.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "core/archive.h"
#include "engine/core/log.h"
#include "engine/core/process_reset.h"
#include "engine/services/key_value_store.h"
#include "support/engine_fixture.h"
#include "support/temp_dir.h"

using engine::KeyValueStore;

namespace {

// Checks the static Archive functions against a real KeyValueStore that the fixture adds to its
// engine and keeps in a temporary folder. Values set through Archive are read back through it or
// straight from the store, which shows the form they are kept in, and a second store on the same
// file shows what reached the disk. Two tests do without that store: one plugs in a back end in
// memory, the other runs on an engine that has none. The process is reset around the tests because
// the back end is a static pointer.
class ArchiveTest : public testsupport::EngineTest {
protected:
    testsupport::TempDir dir;
    // Owned by the engine as a subsystem; the fixture only borrows it.
    KeyValueStore* store = nullptr;

    void SetUp() override {
        engine::ResetProcess();
        store = &engine.AddSubsystem<KeyValueStore>(dir / KeyValueStore::kFileName);
    }
    void TearDown() override { engine::ResetProcess(); }
};

TEST_F(ArchiveTest, GetBoolIsTrueExactlyForAStoredOne) {
    struct Case {
        const char* name;
        int stored;  // -1: nothing stored
        bool defaultValue;
        bool expected;
    };
    const Case cases[] = {
        {"fresh store, default true", -1, true, true},
        {"fresh store, default false", -1, false, false},
        {"stored 0 over a default of true", 0, true, false},
        {"stored 1 over a default of false", 1, false, true},
        {"stored 2 is not true", 2, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Without this the -1 rows could find the value of an earlier row instead of an absent
        // key.
        store->DeleteAll();
        if (c.stored >= 0) store->SetInt("IsTapticImpactOpened", c.stored);
        EXPECT_EQ(Archive::GetBool("IsTapticImpactOpened", c.defaultValue), c.expected);
    }
}

TEST_F(ArchiveTest, SetBoolFalseReadsBackFalseOverADefaultOfTrue) {
    // Shows first that the absent key gives the default, so the false read below can come only
    // from the stored value.
    ASSERT_TRUE(Archive::GetBool("IsTapticImpactOpened", true));
    Archive::SetBool("IsTapticImpactOpened", false);
    EXPECT_FALSE(Archive::GetBool("IsTapticImpactOpened", true));
}

TEST_F(ArchiveTest, BoolsAreKeptAsOneAndZeroAndOnlySaveWritesThemToDisk) {
    EXPECT_EQ(Archive::GetInt("abtest_v1.0.0"), 0) << "an absent int reads 0";
    EXPECT_FALSE(Archive::HasKey("IsSoundEffectMute"));

    Archive::SetBool("IsSoundEffectMute", true);
    Archive::SetBool("IsBackgroundMute", false);
    Archive::SetInt("abtest_v1.0.0", 3);
    EXPECT_TRUE(Archive::HasKey("IsBackgroundMute"));
    // Read with a default of -1, so a stored 0 cannot be mistaken for a key that was never
    // written.
    EXPECT_EQ(store->GetInt("IsSoundEffectMute", -1), 1);
    EXPECT_EQ(store->GetInt("IsBackgroundMute", -1), 0);
    EXPECT_TRUE(store->hasUnsavedChanges()) << "setters leave the save to their caller";

    Archive::Save();
    EXPECT_FALSE(store->hasUnsavedChanges());
    // A separate store object has to read the file itself, so it cannot answer from the memory of
    // the first one.
    KeyValueStore reopened(dir / KeyValueStore::kFileName);
    EXPECT_EQ(reopened.GetInt("IsSoundEffectMute", -1), 1);
    EXPECT_EQ(reopened.GetInt("IsBackgroundMute", -1), 0);
    EXPECT_EQ(reopened.GetInt("abtest_v1.0.0", -1), 3);
}

// Takes every call in place of the store.
struct MapArchive : IArchive {
    std::map<std::string, int, std::less<>> values;
    int saves = 0;
    int GetInt(std::string_view key) override {
        auto it = values.find(key);
        return it == values.end() ? 0 : it->second;
    }
    bool GetBool(std::string_view key, bool defaultValue) override {
        return values.count(std::string(key)) ? GetInt(key) == 1 : defaultValue;
    }
    void SetInt(std::string_view key, int value) override { values[std::string(key)] = value; }
    void SetBool(std::string_view key, bool value) override { SetInt(key, value ? 1 : 0); }
    bool HasKey(std::string_view key) override { return values.count(std::string(key)) != 0; }
    void Save() override { ++saves; }
};

TEST_F(ArchiveTest, APluggedInBackEndTakesEveryCallInsteadOfTheStore) {
    MapArchive back;
    // The pointer refers to a local object, so Archive may be used through it only until this test
    // body ends.
    Archive::archiveInterface = &back;
    Archive::SetBool("IsSoundEffectMute", true);
    Archive::SetInt("abtest_v1.0.0", 2);
    Archive::Save();
    EXPECT_TRUE(Archive::GetBool("IsSoundEffectMute", false));
    EXPECT_EQ(Archive::GetInt("abtest_v1.0.0"), 2);
    EXPECT_TRUE(Archive::HasKey("abtest_v1.0.0"));
    EXPECT_EQ(back.saves, 1);
    // The store stays empty and unchanged: calls are not passed on to it as well.
    EXPECT_FALSE(store->HasKey("IsSoundEffectMute"));
    EXPECT_FALSE(store->hasUnsavedChanges());
}

TEST(ArchiveWithoutStore, ReadsAnswerAsForAbsentKeysAndTheMissingStoreIsLogged) {
    engine::ResetProcess();
    // An engine without subsystems, which is why this test does not use the fixture that adds a
    // store.
    engine::Engine bare;
    engine::LogCapture log;
    EXPECT_EQ(Archive::GetInt("a"), 0);
    EXPECT_TRUE(Archive::GetBool("b", true));
    EXPECT_FALSE(Archive::HasKey("c"));
    // The setters and Save return nothing to check; they must simply come back without a store to
    // write to.
    Archive::SetBool("d", true);
    Archive::Save();
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "no key-value store"));
}

}  // namespace
