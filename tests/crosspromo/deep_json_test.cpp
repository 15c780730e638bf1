// Nesting that would run the stack out when a record is copied or the cache written: refused whole at
// the reply or the cache, with one line, and the game goes on; a record nested as deep as the readers
// take is kept and cached as before.
#include <gtest/gtest.h>

#include <string>

#include "crosspromo/crosspromo_fixture.h"
#include "engine/core/log.h"
#include "engine/resources/json_values.h"

namespace crosspromotest {
namespace {

using testsupport::CrossPromoServer;

// `levels` arrays one inside the other.
std::string Nested(int levels) {
    return std::string(static_cast<size_t>(levels), '[') + std::string(static_cast<size_t>(levels), ']');
}

// The record's text with one more member nested `levels` deep.
std::string RecordWithDeepMember(const nlohmann::ordered_json& record, int levels) {
    std::string text = record.dump();
    return "{\"extra\":" + Nested(levels) + "," + text.substr(1);
}

constexpr int kOverflowing = 100000;
// The reply (1), its data (2) and the member's arrays: right at the limit.
constexpr int kDeepestTaken = engine::json::kMaxDepth - 2;

using DeepJson = CrossPromo;

TEST_F(DeepJson, AnAdReplyNestedTooDeepIsRefusedAndNothingIsCached) {
    struct Case {
        const char* name;
        int levels;
        bool taken;
    } cases[] = {
        {"as deep as the readers take", kDeepestTaken, true},
        {"one level more", kDeepestTaken + 1, false},
        {"deep enough to run the stack out", kOverflowing, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Restart();
        store().DeleteKey(manager->mBufferLocalPrefsKey);
        const std::string body = "{\"code\":0,\"data\":" + RecordWithDeepMember(Record(), c.levels) + "}";
        server.ScriptAdList("Moregame_home", {CrossPromoServer::Reply{200, body}});
        engine::LogCapture log;
        MoreGameGroup* group = Site("Moregame_home");
        Pump([&] {
            return group->state() == MoreGameState::Completed || log.Count(engine::LogLevel::Error) > 0;
        });
        Frames(30);
        if (c.taken) {
            EXPECT_EQ(group->state(), MoreGameState::Completed);
            EXPECT_EQ(log.Count(engine::LogLevel::Error), 0u);
            EXPECT_TRUE(Cache().contains("Moregame_home"));
            // The cache reads back at the next start.
            Restart();
            manager->LoadBuffer();
            ASSERT_NE(manager->GetGroup("Moregame_home"), nullptr);
            EXPECT_EQ(manager->GetGroup("Moregame_home")->state(), MoreGameState::Completed);
        } else {
            EXPECT_NE(group->state(), MoreGameState::Completed);
            EXPECT_EQ(log.Count(engine::LogLevel::Error), 1u);
            EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "nested more than"));
            EXPECT_TRUE(Cache().empty());
        }
    }
}

TEST_F(DeepJson, ACachedRecordNestedTooDeepIsDroppedFromTheCacheOnce) {
    // As an older build saved it: the deep record beside a good one.
    const std::string text = "{\"Moregame_home\":" + Record().json().dump() +
                             ",\"Moregame_bad\":" + RecordWithDeepMember(Record(12, 201), kOverflowing) + "}";
    store().SetString(manager->mBufferLocalPrefsKey, text);
    ASSERT_TRUE(store().Save());
    {
        engine::LogCapture log;
        manager->LoadBuffer();
        EXPECT_TRUE(manager->mAdGroups.empty());
        EXPECT_EQ(log.Count(engine::LogLevel::Error), 1u);
        EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "the cache is dropped"));
    }
    // The next start finds no cache and says nothing of it.
    Restart();
    EXPECT_FALSE(store().HasKey(manager->mBufferLocalPrefsKey));
    engine::LogCapture log;
    manager->LoadBuffer();
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 0u);
}

}  // namespace
}  // namespace crosspromotest
