// The campaign: the level to play from the levels finished, across themes and around the ring, the
// native level value and the stored count as levels are finished and stepped back, the failure
// counter per level, the theme list by channel, a campaign without levels, and a theme's look.
#include <gtest/gtest.h>
#include <climits>

#include <string>

#include "core/resources_manager.h"
#include "data/state/manager_fixture.h"
#include "data/state/theme_manager.h"
#include "data/tables/level_template.h"
#include "data/tables/theme_template.h"
#include "engine/render/render_system.h"
#include "engine/resources/material.h"

using namespace statetest;

namespace {

class ThemeManagerTest : public ManagerTest {
protected:
    // Looked up on each call, because Relaunch leaves a pointer from the earlier run out of date.
    ThemeManager* campaign() { return ThemeManager::Instance(); }
    // Puts the theme's key, the level's index in that theme and the level's key into one string,
    // with "none" for a null pointer, so one comparison checks that the three agree.
    std::string Where() {
        ThemeManager* c = campaign();
        return (c->currentTheme ? c->currentTheme->template_->key : "none") + " " +
               std::to_string(c->currentLevelIndexInTheme) + " " +
               (c->currentLevel ? c->currentLevel->key : "none");
    }
};

TEST_F(ThemeManagerTest, FreshStoreStartsAtTheFirstLevel) {
    Init();
    // existing() looks without creating, so this has to come before the first campaign() call,
    // which could make the manager itself.
    ASSERT_NE(ThemeManager::sInstance.existing(), nullptr) << "made by Init";
    EXPECT_EQ(campaign()->playTimes, 0);
    EXPECT_EQ(Where(), "ta 0 101");
    // The native level counts from one, the levels finished from zero.
    EXPECT_EQ(bridge.native.at("play_lev"), "1");
    EXPECT_EQ(campaign()->mTotalLevelCount, 20);
    // Starting up reads the count but does not write it back.
    EXPECT_FALSE(kv->HasKey("gamePlayTimes"));
}

// The ring is ta with 5 levels, tb with 10 and tc with 5, 20 in all. For 47 finished levels, two
// full rounds take 40; of the 7 left, 5 pass ta, which gives index 2 in tb.
TEST_F(ThemeManagerTest, LevelsFinishedPickThemeAndLevelAroundTheRing) {
    struct Case {
        int playTimes;
        const char* where;
        int cycle;
    } cases[] = {
        {4, "ta 4 105", 0},  {5, "tb 0 106", 0},  {7, "tb 2 108", 0},  {14, "tb 9 115", 0},
        {15, "tc 0 116", 0}, {19, "tc 4 120", 0}, {20, "ta 0 101", 1}, {47, "tb 2 108", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("playTimes " + std::to_string(c.playTimes));
        // The count is read when the manager starts, so each case stores it first and then
        // relaunches.
        kv->SetInt("gamePlayTimes", c.playTimes);
        Relaunch();
        EXPECT_EQ(Where(), c.where);
        EXPECT_EQ(campaign()->cycleIndex(), c.cycle);
        EXPECT_EQ(bridge.native.at("play_lev"), std::to_string(c.playTimes + 1));
    }
    ThemeManager* c = campaign();
    ASSERT_EQ(c->themes.size(), 3u);
    EXPECT_EQ(c->themes[0]->next, c->themes[1].get());
    // The last theme points back to the first, which closes the ring.
    EXPECT_EQ(c->themes[2]->next, c->themes[0].get());
}

TEST_F(ThemeManagerTest, CompleteGameMovesTheNativeLevelAndTheStoredCount) {
    kv->SetInt("gamePlayTimes", 4);
    Init();
    // Long after the first launch: no milestone is due, the count moves all the same.
    clock.Advance(3 * 86400);
    campaign()->CompleteGame();
    EXPECT_EQ(bridge.native.at("play_lev"), "6");
    EXPECT_EQ(kv->GetInt("gamePlayTimes"), 5);
    EXPECT_EQ(Where(), "tb 0 106");
    // 5 + 15 makes 20, one full round: back to the first level with cycle 1, while the native
    // level goes on to 21.
    for (int i = 0; i < 15; ++i)
        campaign()->CompleteGame();
    EXPECT_EQ(Where(), "ta 0 101");
    EXPECT_EQ(campaign()->cycleIndex(), 1);
    EXPECT_EQ(bridge.native.at("play_lev"), "21");
    Relaunch();
    EXPECT_EQ(campaign()->playTimes, 20);
}

TEST_F(ThemeManagerTest, ACountAtTheIntLimitStaysThereInsteadOfWrapping) {
    kv->SetInt("gamePlayTimes", INT_MAX);
    Init();
    campaign()->CompleteGame();
    EXPECT_EQ(kv->GetInt("gamePlayTimes"), INT_MAX);
    // The native level goes past the int range: it is 2147483648 for the stored count, and
    // finishing a level adds one although the count stands still.
    EXPECT_EQ(bridge.native.at("play_lev"), "2147483649");
    EXPECT_GE(campaign()->cycleIndex(), 0);
}

TEST_F(ThemeManagerTest, JumpToPreLevelStepsBackButNotBelowZero) {
    Init();
    // At zero the step back does nothing at all, so no key is written either.
    campaign()->JumpToPreLevel();
    EXPECT_EQ(campaign()->playTimes, 0);
    EXPECT_FALSE(kv->HasKey("gamePlayTimes"));
    EXPECT_EQ(Where(), "ta 0 101");

    campaign()->CompleteGame();
    campaign()->CompleteGame();
    campaign()->JumpToPreLevel();
    EXPECT_EQ(kv->GetInt("gamePlayTimes"), 1);
    EXPECT_EQ(Where(), "ta 1 102");
}

TEST_F(ThemeManagerTest, ALevelPaidBeforeTheGameClosedIsStartedPastAndNeverPlayedForPayAgain) {
    struct Case {
        const char* what;
        int playTimes;
        // The mark holds the number of levels finished when the pay was given. 0 is a real mark,
        // for the first level, so having none needs a value of its own.
        int paid;  // -1: no mark
        int startsAt;
    };
    // A start steps forward when the mark equals the count: 4 and 4 start at 5. With the mark at 4
    // and the count at 5 the step has already been made, and it is not made twice.
    const Case cases[] = {
        {"paid, the step lost with the process", 4, 4, 5},
        {"paid and stepped", 5, 4, 5},
        {"never paid", 4, -1, 4},
        {"the first level paid", 0, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        kv->SetInt("gamePlayTimes", c.playTimes);
        // The store carries over from case to case, so a mark left by the one before has to be
        // deleted.
        if (c.paid >= 0)
            kv->SetInt("gamePaidPlayTimes", c.paid);
        else
            kv->DeleteKey("gamePaidPlayTimes");
        kv->Save();
        Relaunch();
        EXPECT_EQ(campaign()->playTimes, c.startsAt);
        EXPECT_EQ(kv->GetInt("gamePlayTimes"), c.startsAt) << "stored at once";
        EXPECT_EQ(bridge.native.at("play_lev"), std::to_string(c.startsAt + 1));
        EXPECT_FALSE(campaign()->levelPaid());
    }
}

// The mark is set at 4, the level is finished to 5 and stepped back to 4. Had the mark stayed, the
// restart would find 4 equal to 4 and skip to 5, so JumpToPreLevel has to clear it.
TEST_F(ThemeManagerTest, ALevelSteppedBackToIsPaidAgainAndStaysAfterARestart) {
    kv->SetInt("gamePlayTimes", 4);
    Init();
    campaign()->MarkLevelPaid();
    campaign()->CompleteGame();
    campaign()->JumpToPreLevel();
    EXPECT_FALSE(campaign()->levelPaid());
    Relaunch();
    EXPECT_EQ(campaign()->playTimes, 4);
}

TEST_F(ThemeManagerTest, FailuresAreCountedPerLevel) {
    Init();
    campaign()->SetCurrentLevelfailedTimes(campaign()->currentLevelfailedTimes() + 1);
    campaign()->SetCurrentLevelfailedTimes(campaign()->currentLevelfailedTimes() + 1);
    // The key ends in the level's number, so each level keeps its own counter, and stepping back
    // finds the earlier 2 again.
    EXPECT_EQ(kv->GetInt("failedTimes_0"), 2);
    campaign()->CompleteGame();
    EXPECT_EQ(campaign()->currentLevelfailedTimes(), 0) << "a new level, its own counter";
    campaign()->SetCurrentLevelfailedTimes(campaign()->currentLevelfailedTimes() + 1);
    EXPECT_EQ(kv->GetInt("failedTimes_1"), 1);
    campaign()->JumpToPreLevel();
    EXPECT_EQ(campaign()->currentLevelfailedTimes(), 2);
}

TEST_F(ThemeManagerTest, TheChannelPicksTheThemeList) {
    struct Case {
        const char* channel;
        const char* first;
        int total;
        const char* atSeven;
    } cases[] = {
        {"android_googleplay", "ta", 20, "tb 2 108"},
        {"ios_appstore", "tc", 10, "ta 2 103"},
        {"ios_selq", "tc", 5, "tc 2 118"},
        {"ios_inland", "tc", 5, "tc 2 118"},
        {"android_pure", "ta", 20, "tb 2 108"},
        {"none", "ta", 20, "tb 2 108"},
    };
    kv->SetInt("gamePlayTimes", 7);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.channel);
        // The channel is set before the relaunch because the theme list is built when the manager
        // starts.
        bridge.channelName = c.channel;
        Relaunch();
        EXPECT_EQ(campaign()->themes.front()->template_->key, c.first);
        EXPECT_EQ(campaign()->mTotalLevelCount, c.total);
        EXPECT_EQ(Where(), c.atSeven);
    }
}

TEST_F(ThemeManagerTest, CampaignWithoutLevelsAnswersNoLevel) {
    bridge.mainKey = "empty";
    kv->SetInt("gamePlayTimes", 3);
    Init();
    EXPECT_EQ(Where(), "none 0 none");
    // With a total of zero levels there is nothing to divide by, and the answer is cycle 0.
    EXPECT_EQ(campaign()->cycleIndex(), 0);
    EXPECT_EQ(Errors("campaign"), 1u);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "holds no level"));
    campaign()->CompleteGame();
    campaign()->RefreshData();
    EXPECT_EQ(Where(), "none 0 none");
    EXPECT_EQ(kv->GetInt("gamePlayTimes"), 4) << "progress is still kept";
    // Still one error: finishing a level and refreshing do not log the empty campaign again.
    EXPECT_EQ(Errors("campaign"), 1u);
}

// A count of -3 is taken as 0 and logged, so it never reaches the level lookup as a negative
// index.
TEST_F(ThemeManagerTest, NegativeStoredCountPlaysFromTheStart) {
    kv->SetInt("gamePlayTimes", -3);
    Init();
    EXPECT_EQ(campaign()->playTimes, 0);
    EXPECT_EQ(Where(), "ta 0 101");
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "negative"));
}

TEST_F(ThemeManagerTest, ThemeSetsFogColourAndSkybox) {
    // The fog and skybox are written to the render system's settings, so this test adds one before
    // Init.
    auto& render = engine.AddSubsystem<engine::RenderSystem>(engine);
    Init();
    struct Case {
        int theme;
        engine::Color fog;
        bool skybox;
    } cases[] = {
        {0, {1.f, 0.50196f, 0.f, 1.f}, true},  // 255, 128, 0: 128 of 255, written out
        {1, {1.f, 1.f, 0.f, 1.f}, false},      // 511, -1, 256: the low 8 bits; its art is missing
        {2, {0.f, 0.f, 0.f, 1.f}, false},      // no fog values, no skybox path
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("theme " + std::to_string(c.theme));
        // Without this, the skybox error of an earlier theme would still be found for the next
        // one.
        log.Clear();
        campaign()->themes[static_cast<size_t>(c.theme)]->SetupGlobalEnvironment();
        const engine::RenderSettings& s = render.settings();
        EXPECT_NEAR(s.fogColor.r, c.fog.r, 1e-5);
        EXPECT_NEAR(s.fogColor.g, c.fog.g, 1e-5);
        EXPECT_NEAR(s.fogColor.b, c.fog.b, 1e-5);
        EXPECT_EQ(s.fogColor.a, 1.f);
        // The themes share one set of render settings, so theme 1 after theme 0 also shows that a
        // skybox which cannot be loaded clears the one before it.
        EXPECT_EQ(s.skybox != nullptr, c.skybox);
        // The error goes with every theme left without a skybox, whether its art is missing or it
        // names no path.
        EXPECT_EQ(log.Contains(engine::LogLevel::Error, "skybox material"), !c.skybox);
    }
}

}  // namespace
