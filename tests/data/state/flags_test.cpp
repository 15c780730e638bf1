// The stored flags and counters: per-day keys, inverted guide flags, gift-pack values.
#include <gtest/gtest.h>

#include "data/state/state_fixture.h"

using namespace statetest;

namespace {

// Puts GameManager's flag and counter accessors through tables of getter and setter pairs,
// checking each value both through its getter and directly in the key-value store. The stored
// number does not mean the same everywhere: 1 is true for a plain flag but "done" for a guide
// flag, whose getter then answers false. Checks that hasUnsavedChanges() is false show that a
// setter has saved by the time it returns. The last test swaps the services to see the same
// accessors with no store behind them.
class Flags : public StateTest {
protected:
    void SetUp() override {
        StateTest::SetUp();
        // The tables go in before Init because GameManager picks its main row from them there.
        PutTables();
        Init();
    }
};

TEST_F(Flags, PerDayKeysAreFreshAfterLocalMidnight) {
    // The lambdas capture nothing, so they convert to plain function pointers and one loop can
    // serve all the keys.
    struct Key {
        const char* prefix;
        bool (*get)();
        void (*set)(bool);
    };
    const Key keys[] = {
        {"dailyAirdropQQGiftpackShowed", [] { return GameManager::dailyAirdropQQGiftpackShowed(); },
         [](bool v) { GameManager::SetDailyAirdropQQGiftpackShowed(v); }},
        {"dailyAirdropATTGiftpackShowed", [] { return GameManager::dailyAirdropATTGiftpackShowed(); },
         [](bool v) { GameManager::SetDailyAirdropATTGiftpackShowed(v); }},
    };
    for (const Key& k : keys) {
        SCOPED_TRACE(k.prefix);
        // The last second of the day, set again for each key because the previous pass left the
        // clock on the 15th.
        clock.Set(2026, 3, 14, 23, 59, 59);
        // Kept now because nowDay() follows the clock, and the old key must still be found after
        // midnight.
        const int day = GameManager::nowDay();
        EXPECT_FALSE(k.get());
        k.set(true);
        EXPECT_TRUE(k.get());
        EXPECT_EQ(kv->GetInt(k.prefix + std::to_string(day)), 1);
        EXPECT_FALSE(kv->hasUnsavedChanges());
        // One second later the getter builds its key from the new day number, finds nothing there
        // and answers false. No reset step takes part.
        clock.Set(2026, 3, 15, 0, 0, 0);
        EXPECT_FALSE(k.get());
        // Yesterday's key stays where it was and is not read again.
        EXPECT_EQ(kv->GetInt(k.prefix + std::to_string(day)), 1);
    }
}

TEST_F(Flags, GuideFlagsArePendingUntilDoneAndStoredInverted) {
    struct Guide {
        const char* key;
        bool (*get)();
        void (*set)(bool);
        const char* report;
    };
    const Guide guides[] = {
        {"guideFirstTrialGet", [] { return GameManager::guideFirstTrialGet(); },
         [](bool v) { GameManager::SetGuideFirstTrialGet(v); }, "guide 2 getstick"},
        {"guideFirstBuy", [] { return GameManager::guideFirstBuy(); },
         [](bool v) { GameManager::SetGuideFirstBuy(v); }, "guide 3 buystick"},
        {"guideFirstUse", [] { return GameManager::guideFirstUse(); },
         [](bool v) { GameManager::SetGuideFirstUse(v); }, "guide 4 usestick"},
        {"guideFirstUpgrade", [] { return GameManager::guideFirstUpgrade(); },
         [](bool v) { GameManager::SetGuideFirstUpgrade(v); }, "guide 5 upgradestick"},
        {"guideFirstClickChallenge", [] { return GameManager::guideFirstClickChallenge(); },
         [](bool v) { GameManager::SetGuideFirstClickChallenge(v); }, "guide 6 clickchallenge"},
        {"guideFirstClickNewyearBeast", [] { return GameManager::guideFirstClickNewyearBeast(); },
         [](bool v) { GameManager::SetGuideFirstClickNewyearBeast(v); }, "guide 7 clicknewyear"},
    };
    for (const Guide& g : guides) {
        SCOPED_TRACE(g.key);
        // Emptied per guide, so the comparison below sees only the reports of this guide's two
        // writes.
        reports.lines.clear();
        // Nothing is stored yet: a missing key counts as pending, so a new player gets the guide.
        EXPECT_TRUE(g.get());
        g.set(false);
        EXPECT_FALSE(g.get());
        // Setting false stores 1 and setting true stores 0. The -1 default would show a key that
        // was not written.
        EXPECT_EQ(kv->GetInt(g.key, -1), 1);
        EXPECT_FALSE(kv->hasUnsavedChanges());
        g.set(true);
        EXPECT_TRUE(g.get());
        EXPECT_EQ(kv->GetInt(g.key, -1), 0);
        // Both writes report the same line, including the one that makes the guide pending again,
        // so the report does not tell the two apart.
        EXPECT_EQ(reports.lines, (std::vector<std::string>{g.report, g.report}));
        kv->SetInt(g.key, 2);  // neither 0 nor missing: not pending
        EXPECT_FALSE(g.get());
    }
    // This guide is outside the table; only its setter is checked here, for the inverted value and
    // the report.
    GameManager::SetGuideFirstTrial(false);
    EXPECT_EQ(kv->GetInt("guideFirstTrial"), 1);
    EXPECT_EQ(reports.lines.back(), "guide 1 trialstick");
}

TEST_F(Flags, BoolsReadTrueOnlyForAStoredOne) {
    struct Flag {
        const char* key;
        bool (*get)();
        void (*set)(bool);
    };
    const Flag flags[] = {
        {"needRevenge", [] { return GameManager::needRevenge(); },
         [](bool v) { GameManager::SetNeedRevenge(v); }},
        {"attGiftpackRewardsGetted", [] { return GameManager::attGiftpackRewardsGetted(); },
         [](bool v) { GameManager::SetAttGiftpackRewardsGetted(v); }},
        {"facebookFansRewardGetted", [] { return GameManager::facebookFansRewardGetted(); },
         [](bool v) { GameManager::SetFacebookFansRewardGetted(v); }},
    };
    for (const Flag& f : flags) {
        SCOPED_TRACE(f.key);
        EXPECT_FALSE(f.get());
        f.set(true);
        EXPECT_EQ(kv->GetInt(f.key, -1), 1);
        EXPECT_TRUE(f.get());
        EXPECT_FALSE(kv->hasUnsavedChanges());
        f.set(false);
        // Clearing a flag writes 0 and leaves the key in place; a removed key would read -1 here.
        EXPECT_EQ(kv->GetInt(f.key, -1), 0);
        // Written past the setter: the getter compares with 1 exactly, so 2 is not true, as it
        // would be in a plain conversion to bool.
        kv->SetInt(f.key, 2);
        EXPECT_FALSE(f.get());
    }
}

TEST_F(Flags, CountersAreStoredUnderTheirKeys) {
    struct Counter {
        const char* key;
        int (*get)();
        void (*set)(int);
    };
    const Counter counters[] = {
        {"qqGiftpackDisplayTimes", [] { return GameManager::qqGiftpackDisplayTimes(); },
         [](int v) { GameManager::SetQqGiftpackDisplayTimes(v); }},
        {"attGiftpackDisplayTimes", [] { return GameManager::attGiftpackDisplayTimes(); },
         [](int v) { GameManager::SetAttGiftpackDisplayTimes(v); }},
        {"RateInGameTimes", [] { return GameManager::RateInGameTimes(); },
         [](int v) { GameManager::SetRateInGameTimes(v); }},
        {"LastRateInGameDay", [] { return GameManager::LastRateInGameDay(); },
         [](int v) { GameManager::SetLastRateInGameDay(v); }},
        {"playInterstitialAdTimes", [] { return GameManager::playInterstitialAdTimes(); },
         [](int v) { GameManager::SetPlayInterstitialAdTimes(v); }},
        {"playRewardsVideoTimes", [] { return GameManager::playRewardsVideoTimes(); },
         [](int v) { GameManager::SetPlayRewardsVideoTimes(v); }},
        {"newyear_lottery_times", [] { return GameManager::newyearLotteryTimes(); },
         [](int v) { GameManager::SetNewyearLotteryTimes(v); }},
    };
    for (const Counter& c : counters) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(c.get(), 0);
        // The setter stores a total and does not add: a missing counter reads 0, so 0 + 4 stores
        // 4.
        c.set(c.get() + 4);
        EXPECT_EQ(kv->GetInt(c.key, -1), 4);
        EXPECT_EQ(c.get(), 4);
        EXPECT_FALSE(kv->hasUnsavedChanges());
    }
}

TEST_F(Flags, EveryWriteOfTheCopiedGroupNumberReportsAndShowsTheTip) {
    // The repeated true shows that an unchanged value still reports and shows the tip, and the
    // false shows that clearing does too: three writes, three of each.
    for (bool value : {true, true, false}) {
        GameManager::SetQqGiftpackQQGroupNumberHasCopied(value);
        EXPECT_EQ(GameManager::qqGiftpackQQGroupNumberHasCopied(), value);
    }
    EXPECT_EQ(reports.lines, (std::vector<std::string>(3, "click 15 copyQQ")));
    EXPECT_EQ(platform.tips, (std::vector<std::string>(3, "copied")));
    EXPECT_EQ(kv->GetInt("qqGiftpackQQGroupNumberHasCopied", -1), 0);
}

TEST_F(Flags, WithoutAStoreReadsAreNeutralAndWritesAreDroppedWithAnError) {
    // A null store alone is not enough, since GameManager then turns to the current engine's
    // store; the bare engine below takes that away as well.
    GameManager::SetServices({nullptr, &clock, nullptr, &platform, &reports});
    engine::Engine bare;  // the current engine, with no store of its own
    GameManager::SetNeedRevenge(true);
    // The write above was dropped, so this reads as if the key were missing. By the same rule the
    // guide is pending and the coins are at their default of 500.
    EXPECT_FALSE(GameManager::needRevenge());
    EXPECT_TRUE(GameManager::guideFirstBuy());
    EXPECT_EQ(GameManager::coin(), 500);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "no key-value store attached"));
}

}  // namespace
