// The reports of the player state's managers as they reach the bridge: items gained and upgraded, the
// campaign's level milestones, and the end of a race carrying the campaign and the gear in use.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "app/application_platform.h"
#include "app/game_application.h"
#include "app/state/ads_fixture.h"
#include "data/state/manager_fixture.h"
#include "data/state/shop_data_motorcycle.h"
#include "data/state/shop_data_weapon.h"
#include "data/state/shop_manager.h"
#include "data/state/theme_manager.h"
#include "data/tables/level_template.h"
#include "support/installed_seams.h"
#include "world/world_presentation.h"

using namespace statetest;
using Strings = std::vector<std::string>;
using Params = GameManager::TrackParams;

namespace {

// Puts a recording bridge in the application's place, so the tests read a report from the
// receiving end: the events with their parameters in its sent list, the order of the calls in the
// log.
class WiredReports : public ManagerTest {
protected:
    // The game's platform on the application object, and the world's effects, as main installs them.
    testsupport::InstalledPlatform<ApplicationPlatform> installedPlatform;
    testsupport::InstalledPresentation<WorldPresentation> installedPresentation;
    RecordingBridge* app = nullptr;
    Strings calls;

    void SetUp() override {
        ManagerTest::SetUp();
        std::vector<std::string> levels;
        // Twenty levels, of which the second, 102, is a boss level; the race report below depends
        // on that row.
        for (int i = 101; i <= 120; ++i)
            levels.push_back(
                Named<LevelTemplate>(std::to_string(i), {{"type", i == 102 ? "boss" : "normal"}}));
        Put("LevelTemplate", Rows(levels));
        GameApplication::ResetForTests();
        app = engine.CreateNode()->AddComponent<RecordingBridge>();
        // The bridge writes into the fixture's list through this pointer and does not own it.
        app->log = &calls;
        GameManager::SetServices({kv.get(), &clock, &engine, &bridge, nullptr, &random});
        GameManager::Init();
        // What the start itself reported is dropped, so each test counts from empty lists.
        calls.clear();
        app->sent.clear();
    }
    void TearDown() override {
        GameApplication::ResetForTests();
        ManagerTest::TearDown();
    }
    // The event's own parameters, without the envelope's.
    Params Own(const RecordingBridge::Sent& sent) {
        // A copy, because the recorded event must keep its envelope: some tests read play_lev from
        // it afterwards.
        Params p = *sent.parameters;
        // With these four gone a test can compare the whole map, so an unexpected extra parameter
        // fails too.
        for (const char* common : {"play_lev", "ectype_name", "ABT", "AppTag"})
            p.erase(common);
        return p;
    }
};

TEST_F(WiredReports, ItemsReportWhatTheyGainAndHowTheyGrow) {
    ShopManager* shop = ShopManager::Instance();
    ShopDataMotorcycle* hornet = shop->motorcycleDic.at("m2");
    // The argument goes out as the report's method, and a newly gained item reports level 1.
    hornet->Get("gem");
    ASSERT_EQ(app->Events("gt_get_equ").size(), 1u);
    EXPECT_EQ(
        Own(*app->Events("gt_get_equ")[0]),
        (Params{
            {"equ_id", "m2"}, {"equ_position", "motor"}, {"equ_qua", 1}, {"equ_lev", 1}, {"method", "gem"}}));

    // The report carries the level reached, 2, not the one left behind, and the argument as its
    // site.
    hornet->Upgrade("shop");
    ASSERT_EQ(app->Events("gt_equ_growup").size(), 1u);
    EXPECT_EQ(Own(*app->Events("gt_equ_growup")[0]), (Params{{"type", "upgrade"},
                                                             {"equ_id", "m2"},
                                                             {"equ_position", "motor"},
                                                             {"equ_qua", 1},
                                                             {"equ_lev", 2},
                                                             {"site", "shop"}}));
    // At the top nothing more is reported.
    while (!hornet->isMaxLevel())
        hornet->Upgrade("homepage");
    // Counted after the loop, because the number of upgrades to the top depends on the table.
    const size_t upgrades = app->Events("gt_equ_growup").size();
    hornet->Upgrade("homepage");
    EXPECT_EQ(app->Events("gt_equ_growup").size(), upgrades);

    // Weapons granted by watched ads report "ad".
    for (int i = 0; i < 3; ++i)
        shop->weaponDic.at("w2")->WatchAds();
    const auto granted = app->Events("gt_get_equ");
    // Three watched ads grant the weapon once: the motorcycle's report is the first of the two and
    // the weapon's the second.
    ASSERT_EQ(granted.size(), 2u);
    EXPECT_EQ(Own(*granted[1])["equ_id"], "w2");
    EXPECT_EQ(Own(*granted[1])["equ_position"], "weapon");
    EXPECT_EQ(Own(*granted[1])["method"], "ad");
}

TEST_F(WiredReports, FinishedLevelsSendTheLevelMilestonesOfTheFirstDay) {
    ThemeManager* campaign = ThemeManager::Instance();
    // Ten finished levels lead to levels 2 to 11. The milestones end at the tenth, so the last
    // round sends nothing and the list has nine lines.
    for (int i = 0; i < 10; ++i)
        campaign->CompleteGame();
    EXPECT_EQ(calls, (Strings{"level_2th", "level_3th", "level_4th", "level_5th", "level_6th", "level_7th",
                              "level_8th", "level_9th", "token level_10th l10gpx"}));
    // The level just finished is the envelope's: level_2th goes out from level 1.
    EXPECT_EQ((*app->Events("level_2th")[0]->parameters)["play_lev"], 1);

    clock.Advance(86400);
    calls.clear();
    for (int i = 0; i < 5; ++i)
        campaign->CompleteGame();  // up to the 15th: too late
    EXPECT_TRUE(calls.empty());
    // The reports stop but the progress does not: 10 + 5 = 15, both in memory and in the store.
    EXPECT_EQ(campaign->playTimes, 15);
    EXPECT_EQ(kv->GetInt("gamePlayTimes"), 15);
}

TEST_F(WiredReports, TheEndOfARaceCarriesTheCampaignAndTheGearInUse) {
    ThemeManager* campaign = ThemeManager::Instance();
    campaign->SetCurrentLevelfailedTimes(2);
    GameManager::TrackEndPlay(GameManager::EndPlayType::success, 30.f, 4, 1.f, 0, "none", 0, "none", 5, 2,
                              120);
    Params p = Own(app->sent.back());
    EXPECT_EQ(p["play_type"], "normal");
    EXPECT_EQ(p["equ1_id"], "w1");
    EXPECT_EQ(p["equ2_id"], "m1");
    EXPECT_EQ(p["playermotorlevel"], 1);
    EXPECT_EQ(p["playerweaponlevel"], 1);
    EXPECT_EQ(p["failTimes"], 2);

    // Finishing the first level moves the campaign on to 102, the boss row, and clears the
    // failures. In the second report play_type therefore turns from normal to boss, failTimes from
    // 2 to 0, and play_lev becomes 2.
    campaign->CompleteGame();
    // The weapon in use rises from level 1 to 2 between the two races, which shows that the gear
    // is read when the race ends.
    ShopManager::Instance()->weapons[0]->Upgrade("shop");
    GameManager::TrackEndPlay(GameManager::EndPlayType::fail, 30.f, 4, 1.f, 0, "boss", 0, "none", 0, 0, 0);
    p = Own(app->sent.back());
    EXPECT_EQ(p["play_type"], "boss");
    EXPECT_EQ(p["playerweaponlevel"], 2);
    EXPECT_EQ(p["failTimes"], 0);
    EXPECT_EQ((*app->sent.back().parameters)["play_lev"], 2);
}

}  // namespace
