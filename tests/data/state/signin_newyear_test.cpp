// Sign-in and the New-Year attempt clock on the fixed local clock.
#include <gtest/gtest.h>

#include "data/state/state_fixture.h"
#include "data/tables/main_template.h"
#include "data/tables/newyear_lottery_template.h"

using namespace statetest;

namespace {

class PlayerClock : public StateTest {
protected:
    void SetUp() override {
        StateTest::SetUp();
        PutTables();
        Init();
    }
    // Attempts left, then the seconds until the next one returns. The second number is 0 when
    // nothing is recharging.
    static std::pair<int64_t, int64_t> Attempts() {
        return {GameManager::newyearRemainChallengeTimes(), GameManager::newyearRecoverCountdown()};
    }
    using P = std::pair<int64_t, int64_t>;
};

TEST_F(PlayerClock, SigninWaitsForTheNextLocalMidnight) {
    // Two hours before midnight, hence the 7200 seconds expected below.
    clock.Set(2026, 3, 14, 22, 0, 0);
    int raised = 0;
    GameManager::onSignin.Subscribe([&] {
        // The handler checks that the sign-in is saved before listeners hear of it.
        EXPECT_FALSE(kv->hasUnsavedChanges());
        ++raised;
    });
    EXPECT_TRUE(GameManager::canSignin());
    GameManager::SetSigninTimes(1);
    EXPECT_EQ(raised, 1);
    EXPECT_EQ(kv->GetInt("__signin__times__"), 1);
    // Kept as text because seconds counted from year one, about 62 billion, do not fit a 32-bit
    // int.
    EXPECT_EQ(kv->GetString("__next_signin_time__"), std::to_string(GameManager::nextDay00Time()));
    EXPECT_EQ(GameManager::signinRemainingTimes(), 7200);
    EXPECT_FALSE(GameManager::canSignin());
    clock.Set(2026, 3, 14, 23, 59, 59);
    EXPECT_EQ(GameManager::signinRemainingTimes(), 1);
    clock.Set(2026, 3, 15, 0, 0, 0);
    EXPECT_TRUE(GameManager::canSignin());
}

TEST_F(PlayerClock, TheTimeBaseCountsLocalTicksFromYearOne) {
    clock.Set(1970, 1, 1);
    // Days count from zero at 1 January of year one: 719162 days of 86400 seconds make
    // 62135596800.
    EXPECT_EQ(GameManager::nowTime(), 62135596800);
    EXPECT_EQ(GameManager::nowDay(), 719162);
    EXPECT_EQ(GameManager::nextDay00Time(), 719163 * int64_t{86400});
    // One tick short of a full day: seconds are rounded down, so the time of day reads 86399 and
    // the day does not change.
    clock.ticks += time_base::kTicksPerDay - 1;  // the last tick of that day
    EXPECT_EQ(GameManager::nowDay(), 719162);
    EXPECT_EQ(GameManager::nowTime(), 62135596800 + 86399);
}

// m = 3 attempts, d = 3600 s.
TEST_F(PlayerClock, NewYearAttemptsRechargeOneCooldownAtATime) {
    EXPECT_EQ(Attempts(), P(3, 0));  // fresh store
    EXPECT_TRUE(GameManager::isFullChallengeTimes());

    GameManager::UseChallenge();
    EXPECT_EQ(Attempts(), P(2, 3600));
    // The store holds one moment, and the attempts are the whole cooldowns passed since then. Two
    // left means 2 * 3600 = 7200 seconds ago.
    EXPECT_EQ(kv->GetString("newyearChallengeTime"), std::to_string(GameManager::nowTime() - 7200));
    clock.Advance(1000);
    EXPECT_EQ(Attempts(), P(2, 2600));

    // The second use keeps the recharge that is under way.
    GameManager::UseChallenge();
    EXPECT_EQ(Attempts(), P(1, 2600));
    clock.Advance(2600);
    EXPECT_EQ(Attempts(), P(2, 3600));
    clock.Advance(3600);
    EXPECT_EQ(Attempts(), P(3, 0));
    clock.Advance(100000);
    EXPECT_EQ(Attempts(), P(3, 0));  // never more than m
}

TEST_F(PlayerClock, AUseWithNoAttemptLeftChangesNothingAndTheCountdownKeepsRunning) {
    // Three uses bring the stored moment up to now, so no cooldown has passed and a full one lies
    // ahead.
    for (int i = 0; i < 3; ++i)
        GameManager::UseChallenge();
    EXPECT_EQ(Attempts(), P(0, 3600));
    const std::string stored = kv->GetString("newyearChallengeTime");

    log.Clear();
    // The fourth use must not push the moment into the future, which would lengthen the wait. It
    // logs an error and the running countdown goes on.
    GameManager::UseChallenge();
    EXPECT_EQ(kv->GetString("newyearChallengeTime"), stored);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "no New-Year attempt left"));
    clock.Advance(600);
    EXPECT_EQ(Attempts(), P(0, 3000));
    clock.Advance(3000);
    EXPECT_EQ(Attempts(), P(1, 3600));
}

TEST_F(PlayerClock, AClockSavedInTheFutureReadsAsNow) {
    kv->SetString("newyearChallengeTime", std::to_string(GameManager::nowTime() + 50000));
    // A future moment is cut back to now, so the player waits one cooldown at most for the next
    // attempt, not 50000 seconds more.
    EXPECT_EQ(GameManager::newyearChallengeTime(), GameManager::nowTime());
    EXPECT_EQ(Attempts(), P(0, 3600));
    EXPECT_FALSE(GameManager::isFullChallengeTimes());
}

TEST_F(PlayerClock, AnAdRefillClearsTheClockThenSpendsOne) {
    for (int i = 0; i < 3; ++i)
        GameManager::UseChallenge();
    GameManager::ClearChallengeTime();
    // Zero lies so far back that every attempt has recharged, and the next use counts from a full
    // set.
    EXPECT_EQ(kv->GetString("newyearChallengeTime"), "0");
    EXPECT_EQ(Attempts(), P(3, 0));
    GameManager::UseChallenge();
    EXPECT_EQ(Attempts(), P(2, 3600));
}

TEST_F(PlayerClock, ADamagedNewYearClockIsLoggedAndReadAsZero) {
    // Text that is no number reads as 0, which gives the full three attempts as in a new store.
    kv->SetString("newyearChallengeTime", "soon");
    EXPECT_EQ(Attempts(), P(3, 0));
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "newyearChallengeTime"));
}

TEST_F(PlayerClock, ARowWithoutCooldownGivesNoAttemptsAndNothingToCountDown) {
    // Changed in the loaded row, after Init(). With no cooldown there are no attempts, so the use
    // below writes nothing.
    GameManager::config->newyearLottery->challengeCooldown = 0;
    EXPECT_EQ(Attempts(), P(0, 0));
    GameManager::UseChallenge();
    EXPECT_FALSE(kv->HasKey("newyearChallengeTime"));
}

TEST_F(PlayerClock, TheFailuresOfTheCurrentNewYearLevelAreKeptPerLevel) {
    GameManager::SetNewyearBeastCurrentLevelfailedTimes(2);
    // The lottery count is part of the key: the 2 went to the key ending in _0, and from here
    // reads and writes go to the one ending in _1, which starts at 0.
    GameManager::SetNewyearLotteryTimes(1);
    EXPECT_EQ(GameManager::newyearBeastCurrentLevelfailedTimes(), 0);
    GameManager::SetNewyearBeastCurrentLevelfailedTimes(5);
    EXPECT_EQ(kv->GetInt("newyearBeastCurrentLevelfailedTimes_0"), 2);
    EXPECT_EQ(kv->GetInt("newyearBeastCurrentLevelfailedTimes_1"), 5);
    EXPECT_EQ(kv->GetInt("newyear_lottery_times"), 1);
}

}  // namespace
