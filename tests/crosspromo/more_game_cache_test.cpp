// The cache of ready ads in the key-value store: only Completed groups are in it, a displayed one
// leaves it at once, and the next run starts with them ready before any request.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "crosspromo/crosspromo_fixture.h"
#include "engine/core/log.h"
#include "engine/services/files.h"

namespace crosspromotest {
namespace {

namespace fs = std::filesystem;
using testsupport::CrossPromoServer;

constexpr const char* kAdList = "/api/sdk/v5/adList";

std::vector<std::string> Keys(const nlohmann::ordered_json& object) {
    std::vector<std::string> keys;
    for (const auto& item : object.items())
        keys.push_back(item.key());
    return keys;
}

std::vector<std::string> Sites(const MoreGameManager& manager) {
    std::vector<std::string> sites;
    for (const auto& entry : manager.mAdGroups)
        sites.push_back(entry.first);
    return sites;
}

using AdCache = CrossPromo;

TEST_F(AdCache, HoldsTheCompletedGroupsLosesADisplayedOneAndSurvivesARestart) {
    const auto first = Record(11, 101).Set({"adFormatInfo", "duration"}, 15);
    const auto second = Record(11, 102);
    const auto video = Record(12, 201).Format("RewardVideo").Video("bvid");
    server.AddMedia("bvid.mp4", std::string(30000, 'v'), CrossPromoServer::Media::Held);
    server.ScriptAdList("Moregame_home", {CrossPromoServer::Ad(first), CrossPromoServer::Ad(second)});
    server.ScriptAdList("Moregame_video", {CrossPromoServer::Ad(video)});
    MoreGameGroup* home = Site("Moregame_home");
    MoreGameGroup* reward = Site("Moregame_video");
    ASSERT_TRUE(PumpUntil(home, MoreGameState::Completed));
    ASSERT_TRUE(Pump([&] { return server.loopback().holding() == 1; }));

    // Only the Completed group, its record as the server wrote it, saved at once.
    EXPECT_EQ(Keys(Cache()), std::vector<std::string>{"Moregame_home"});
    EXPECT_EQ(Cache()["Moregame_home"].dump(), first.json().dump());
    EXPECT_FALSE(store().hasUnsavedChanges());

    home->Display();
    EXPECT_TRUE(Cache().empty()) << "a displayed ad is not offered to the next run";
    EXPECT_FALSE(store().hasUnsavedChanges());
    home->Release();
    ASSERT_TRUE(PumpUntil(home, MoreGameState::Completed));
    EXPECT_EQ(server.RequestsTo(kAdList).size(), 3u);
    EXPECT_EQ(Cache()["Moregame_home"]["material"]["adId"], 102);
    // A record without format info keeps the one the group had.
    ASSERT_TRUE(home->adFormatInfo);
    EXPECT_EQ(home->adFormatInfo->duration, 15);

    server.Release();
    ASSERT_TRUE(PumpUntil(reward, MoreGameState::Completed));
    EXPECT_EQ(Keys(Cache()), (std::vector<std::string>{"Moregame_home", "Moregame_video"}));

    // The next run: both ready straight from the cache, before any request.
    const size_t requests = server.requests().size();
    Restart();
    manager->LoadBuffer();
    EXPECT_EQ(Sites(*manager), (std::vector<std::string>{"Moregame_home", "Moregame_video"}));
    ASSERT_EQ(manager->GetGroup("Moregame_home")->state(), MoreGameState::Completed);
    ASSERT_EQ(manager->GetGroup("Moregame_video")->state(), MoreGameState::Completed);
    EXPECT_EQ(manager->GetGroup("Moregame_video")->adFormat, MoreGameFormat::RewardVideo);
    EXPECT_EQ(manager->GetGroup("Moregame_home")->material.adId, 102);
    Frames(60);
    EXPECT_EQ(server.requests().size(), requests);

    // A run that finds the video gone downloads it again, and caches the group only once it is back.
    fs::remove(dataDir() / "MoreGame" / "bvid.mp4");
    Restart();
    manager->LoadBuffer();
    MoreGameGroup* again = manager->GetGroup("Moregame_video");
    EXPECT_EQ(manager->GetGroup("Moregame_home")->state(), MoreGameState::Completed);
    EXPECT_EQ(again->state(), MoreGameState::Processing);
    EXPECT_EQ(Keys(Cache()), std::vector<std::string>{"Moregame_home"});
    ASSERT_TRUE(PumpUntil(again, MoreGameState::Completed));
    EXPECT_EQ(Keys(Cache()), (std::vector<std::string>{"Moregame_home", "Moregame_video"}));
    EXPECT_EQ(server.RequestsTo("/media/bvid.mp4").size(), 2u);
    EXPECT_EQ(server.RequestsTo(kAdList).size(), 3u);
}

TEST_F(AdCache, AnEntryThatIsNoObjectRestoresNothing) {
    struct Case {
        const char* name;
        std::string entry;
        bool logged;
    } cases[] = {
        {"not JSON", "{\"Moregame_home\": {", true},
        {"a list", "[{\"site\":\"Moregame_home\"}]", true},
        {"a text", "\"Moregame_home\"", true},
        {"a number", "42", true},
        {"no records", "{}", false},
        {"empty", "", false},
    };
    for (const Case& c : cases) {
        Restart();
        store().SetString(manager->mBufferLocalPrefsKey, c.entry);
        engine::LogCapture log;
        manager->LoadBuffer();
        EXPECT_TRUE(manager->mAdGroups.empty()) << c.name;
        EXPECT_EQ(log.Contains(engine::LogLevel::Error, "not a JSON object"), c.logged) << c.name;
    }
}

TEST_F(AdCache, ARecordThatCannotBeReadKeepsItsSiteQuietForTheRun) {
    store().SetString(manager->mBufferLocalPrefsKey,
                      R"({"Moregame_bad":{"siteId":"x"},"Moregame_home":)" + Record().json().dump() + "}");
    engine::LogCapture log;
    manager->LoadBuffer();
    EXPECT_EQ(Sites(*manager), (std::vector<std::string>{"Moregame_bad", "Moregame_home"}));
    EXPECT_EQ(manager->GetGroup("Moregame_bad")->state(), MoreGameState::Processing);
    EXPECT_EQ(manager->GetGroup("Moregame_home")->state(), MoreGameState::Completed);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "\"siteId\": expected a 64-bit id"));
    Frames(600);
    EXPECT_TRUE(server.requests().empty());
    // Only the readable record is kept; the next run starts clean.
    EXPECT_EQ(Keys(Cache()), std::vector<std::string>{"Moregame_home"});
}

}  // namespace
}  // namespace crosspromotest
