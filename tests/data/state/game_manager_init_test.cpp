// GameManager::Init: the first launch, the A/B draw, the active configuration, the sign-in cache, the
// edition's text rewrite, and the rule that nothing of the player's state is used before it.
#include <gtest/gtest.h>

#include "core/ab_test_manager.h"
#include "data/state/game_singleton.h"
#include "data/state/state_fixture.h"
#include "data/tables/constant_template.h"
#include "data/tables/main_template.h"
#include "data/tables/string_template.h"

using namespace statetest;

namespace {

// Only puts the tables in place and leaves Init to each test, so a test can first seed the store,
// the clock or the platform that Init reads.
class GameManagerInit : public StateTest {
protected:
    void SetUp() override {
        StateTest::SetUp();
        PutTables();
    }
};

TEST_F(GameManagerInit, FirstLaunchIsWrittenOnceAndThePlayWithin24HoursEndsADayAfterIt) {
    // Half an hour before midnight: an hour later it is already the next calendar day, yet the
    // 3600-second case below must still count as within 24 hours. A check by date would fail
    // there.
    clock.Set(2026, 3, 14, 23, 30);
    const int64_t first = clock.ticks;
    Init();
    EXPECT_EQ(kv->GetString("firstLaunchTicks"), std::to_string(first));
    EXPECT_EQ(GameManager::firstLaunchTicks, first);
    // Init has to save the value itself. Left unsaved, a game killed early would count its next
    // launch as the first.
    EXPECT_FALSE(kv->hasUnsavedChanges());
    EXPECT_TRUE(GameManager::isPlayIn24hours());

    // Later launches keep the first one, whenever they happen.
    struct Case {
        int64_t afterSeconds;
        bool within24h;
    };
    // The window excludes its end: 24 * 3600 = 86400 seconds, so 86399 is still inside and 86400
    // is already out.
    for (const Case c : {Case{3600, true}, Case{86399, true}, Case{86400, false}, Case{200000, false}}) {
        SCOPED_TRACE(c.afterSeconds);
        Restart();
        // Each offset is measured from the first launch, not from the previous case, so the order
        // of the cases does not matter.
        clock.ticks = first + c.afterSeconds * time_base::kTicksPerSecond;
        Init();
        EXPECT_EQ(GameManager::firstLaunchTicks, first);
        EXPECT_EQ(kv->GetString("firstLaunchTicks"), std::to_string(first));
        EXPECT_EQ(GameManager::isPlayIn24hours(), c.within24h);
    }
}

TEST_F(GameManagerInit, ADamagedFirstLaunchIsLoggedAndReadAsZeroWithoutBeingRewritten) {
    // Begins with digits on purpose: a parser that stops at the first bad character would return
    // 12 instead of rejecting the whole text.
    kv->SetString("firstLaunchTicks", "12x4");
    Init();
    EXPECT_EQ(GameManager::firstLaunchTicks, 0);
    EXPECT_FALSE(GameManager::isPlayIn24hours());
    EXPECT_EQ(kv->GetString("firstLaunchTicks"), "12x4");
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "firstLaunchTicks"));
}

TEST_F(GameManagerInit, TheABGroupIsDrawnTwoToOneToOneToOneOncePerVersion) {
    struct Case {
        int draw;  // in [0, 5)
        int group;
    };
    // Five equal draws make the two-to-one weighting: 0 and 1 both give group 0, a share of 2/5,
    // while 2, 3 and 4 give groups 1, 2 and 3 with 1/5 each.
    for (const Case c : {Case{0, 0}, Case{1, 0}, Case{2, 1}, Case{3, 2}, Case{4, 3}}) {
        SCOPED_TRACE(c.draw);
        Restart();
        // Forgets the group stored by the previous case; with it in place Init would keep that
        // group and draw nothing.
        kv->DeleteAll();
        std::vector<std::pair<int, int>> ranges;
        ABTestManager::SetRandomSource([&](int lo, int hi) {
            ranges.emplace_back(lo, hi);
            return c.draw;
        });
        Init();
        // Checks the bounds and the number of calls together: one draw, with 5 as the excluded
        // upper end.
        EXPECT_EQ(ranges, (std::vector<std::pair<int, int>>{{0, 5}}));
        // The fallback of -1 keeps a missing key from passing as group 0.
        EXPECT_EQ(kv->GetInt("abtest_v1.4.2", -1), c.group);
        EXPECT_EQ(ABTestManager::abtValue(), "v1.4.2." + std::to_string(c.group));

        // The next launch of the same version keeps it and draws nothing.
        Restart();
        Init();
        EXPECT_EQ(ranges.size(), 1u);
        EXPECT_EQ(ABTestManager::Get(), c.group);
    }
}

TEST_F(GameManagerInit, ConfigIsTheEditionsMainRowElseTheFirstRow) {
    struct Case {
        const char* key;
        const char* row;
        int gems;
    };
    for (const Case c : {Case{"1005", "1005", 5}, Case{"1001", "1001", 60}, Case{"1008", "1001", 60},
                         Case{"", "1001", 60}}) {
        SCOPED_TRACE(c.key);
        Restart();
        // Clears any balance left by the previous case, since a saved one is used ahead of the
        // row's default and would hide which row is active.
        kv->DeleteAll();
        platform.mainKey = c.key;
        Init();
        ASSERT_NE(GameManager::config, nullptr);
        EXPECT_EQ(GameManager::config->key, c.row);
        EXPECT_EQ(GameManager::gem(), c.gems);  // the default balance comes from the active row
    }
}

TEST_F(GameManagerInit, TheSigninCountIsClampedToTheTableWithoutWritingItBack) {
    struct Case {
        int stored;
        int read;
    };
    // The table ends at 5, so 9 is read as 5 and -2 as 0, while 3 and the limit itself pass
    // unchanged.
    for (const Case c : {Case{3, 3}, Case{5, 5}, Case{9, 5}, Case{-2, 0}}) {
        SCOPED_TRACE(c.stored);
        Restart();
        kv->SetInt("__signin__times__", c.stored);
        // Too large for a 32-bit integer, so reading it back exactly also shows that the time is
        // not narrowed on the way.
        kv->SetString("__next_signin_time__", "63900000000");
        kv->Save();
        Init();
        EXPECT_EQ(GameManager::signinTimes(), c.read);
        EXPECT_EQ(GameManager::sNextSigninTime, 63900000000);
        EXPECT_EQ(kv->GetInt("__signin__times__"), c.stored);
    }
}

TEST_F(GameManagerInit, TheEditionWithoutTheWordGameRewritesTheTextsInMemoryOnly) {
    for (bool on : {false, true}) {
        SCOPED_TRACE(on);
        Restart();
        platform.removeCharacters = on;
        Init();
        // Both occurrences must change, including the one with a letter attached. The new word may
        // not show up while the switch is off.
        EXPECT_EQ(StringTemplate::Tem("@7001")->text, on ? "the 比赛 of 比赛s" : "the 游戏 of 游戏s");
    }
}

TEST_F(GameManagerInit, ASecondInitChangesNothing) {
    Init();
    const MainTemplate* first = GameManager::config;
    // Would select another row if Init ran in full again, so an unchanged config pointer proves
    // that the second call stopped early.
    platform.mainKey = "1005";
    GameManager::Init();
    EXPECT_EQ(GameManager::config, first);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "once"));
}

// Records the balance seen by its constructor. Before Init coin() answers 0, so 500 can only be
// seen by an instance made after Init, and the counter exposes any extra construction.
struct ProbeManager {
    static inline int made = 0;
    int coinsAtBirth = GameManager::coin();
    ProbeManager() { ++made; }
};

TEST_F(GameManagerInit, ManagersAreMadeOnFirstAccessAfterInitAndNeverBefore) {
    // Lives through the Restart below, so the slot has to be emptied by the restart and not by its
    // own destruction.
    static GameSingleton<ProbeManager> slot("ProbeManager");  // static, as a manager's slot is
    ProbeManager::made = 0;
    EXPECT_EQ(slot.Get(), nullptr);
    EXPECT_EQ(ProbeManager::made, 0);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "ProbeManager used before GameManager::Init"));

    Init();
    ProbeManager* made = slot.Get();
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->coinsAtBirth, 500);
    EXPECT_EQ(slot.Get(), made);
    EXPECT_EQ(ProbeManager::made, 1);

    // A new run makes a new one.
    Restart();
    // existing() only looks and never creates, so it can show the slot is empty before Get is
    // tried.
    EXPECT_EQ(slot.existing(), nullptr);
    EXPECT_EQ(slot.Get(), nullptr);
    Init();
    EXPECT_NE(slot.Get(), nullptr);
    EXPECT_EQ(ProbeManager::made, 2);
}

TEST_F(GameManagerInit, BalancesBeforeInitAnswerZeroAndLeaveTheSavedOnesAlone) {
    kv->SetInt("coin", 1234);
    kv->SetInt("gem", 56);
    kv->Save();
    // The services are set but Init is not called, so the store is within reach and only the
    // missing Init can hold the balances back.
    GameManager::SetServices({kv.get(), &clock, &engine, &platform, &reports});
    int raised = 0;
    GameManager::onCoinChanged.Subscribe([&](int) { ++raised; });

    EXPECT_EQ(GameManager::coin(), 0);
    GameManager::AddCoin(10, "early");
    GameManager::ReduceGem(5, "early");
    GameManager::SetCoin(7);
    EXPECT_EQ(kv->GetInt("coin"), 1234);
    EXPECT_EQ(kv->GetInt("gem"), 56);
    EXPECT_EQ(raised, 0);
    EXPECT_TRUE(reports.lines.empty());
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "'coin' used before GameManager::Init"));
    EXPECT_EQ(GameManager::GetRewards(2, 0), 100);  // the constant's part needs config
    EXPECT_EQ(GameManager::sensitivityValue(), 0.f);

    GameManager::Init();
    // The early calls are dropped, not queued: the balance is neither 1244 from AddCoin(10) nor 7
    // from SetCoin.
    EXPECT_EQ(GameManager::coin(), 1234);
}

TEST_F(GameManagerInit, WithoutAnyMainRowInitCompletesAndEverythingStaysNeutral) {
    // A table without rows leaves even the fallback to the first row with nothing to take, so
    // config stays null after a finished Init.
    Put("MainTemplate", "");
    Init();
    EXPECT_EQ(GameManager::config, nullptr);
    EXPECT_EQ(GameManager::coin(), 0);
    // Having run Init is not enough: without a config row the managers still count as not
    // initialized.
    EXPECT_FALSE(GameManager::CheckInitialized("ThemeManager"));
    EXPECT_EQ(GameManager::newyearRemainChallengeTimes(), 0);
}

}  // namespace
