// Changes made under a save scope reach the disk in one save when the outermost scope ends: another
// reader of the store file sees none of them before that, and all of them after.
#include <gtest/gtest.h>

#include "data/state/player_store.h"
#include "engine/services/key_value_store.h"
#include "support/temp_dir.h"

namespace {

// What a fresh process would find on disk.
std::string OnDisk(const std::filesystem::path& file) {
    engine::KeyValueStore reader(file);
    auto show = [&](const char* key) {
        return std::string(key) + "=" + (reader.HasKey(key) ? std::to_string(reader.GetInt(key)) : "-");
    };
    return show("gem") + " " + show("taken");
}

TEST(SaveScope, HoldsEverySaveBackUntilTheOutermostScopeEnds) {
    testsupport::TempDir dir;
    const std::filesystem::path file = dir.path() / "keyvalue.db";
    engine::KeyValueStore kv(file);
    PlayerStore store(&kv);

    store.SetInt("gem", 10);
    ASSERT_EQ(OnDisk(file), "gem=10 taken=-");
    {
        PlayerStore::SaveScope outer;
        store.SetInt("gem", 70);
        {
            PlayerStore::SaveScope inner;
            store.SetFlag("taken", true);
            EXPECT_TRUE(store.Save());
        }
        // The inner scope's end is no save: the grant and its mark still wait for each other.
        EXPECT_EQ(OnDisk(file), "gem=10 taken=-");
    }
    EXPECT_EQ(OnDisk(file), "gem=70 taken=1");

    // Outside any scope every Set saves at once again.
    store.SetInt("gem", 5);
    EXPECT_EQ(OnDisk(file), "gem=5 taken=1");
}

}  // namespace
