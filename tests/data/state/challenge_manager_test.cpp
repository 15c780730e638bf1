// The challenge run from its start through every level, stopped early, continued, restarted from a
// stored state, its failure counters across runs, the entry price, and a challenge without levels.
#include <gtest/gtest.h>

#include <string>

#include "data/state/challenge_manager.h"
#include "data/state/manager_fixture.h"
#include "data/tables/activity_challenge_template.h"
#include "data/tables/level_template.h"
#include "engine/core/log.h"

using namespace statetest;

namespace {

using State = ChallengeManager::State;

// Drives the ChallengeManager singleton over the fixture's key-value store and compares whole runs
// as short strings: Run() reads the live object, Stored() the keys behind it. Tests call Init() or
// Relaunch() before using run(), and Relaunch() makes the manager load again from the same store.
// The test tables give a challenge of nine levels, index 0 to 8 with keys 201 to 209, which most
// expected numbers follow from.
class ChallengeManagerTest : public ManagerTest {
protected:
    ChallengeManager* run() { return ChallengeManager::instance(); }
    // index, continues, on, cleared, state, and the same four as stored.
    std::string Run() {
        ChallengeManager* c = run();
        return std::to_string(c->levelIndex()) + " " + std::to_string(c->remainingTimes()) + " " +
               (c->isChallenging() ? "on" : "off") + " " + std::to_string(c->completedLevelCount()) + " " +
               std::to_string(static_cast<int>(c->state()));
    }
    std::string Stored() {
        // A dash marks a key that was never written, which a plain GetInt could not tell from a
        // stored 0.
        auto value = [&](const char* key) { return kv->HasKey(key) ? std::to_string(kv->GetInt(key)) : "-"; };
        return value("challengeLevelIndex") + " " + value("remainingChallengeTimes") + " " +
               value("isChallenging") + " " + value("completedLevelCount");
    }
};

TEST_F(ChallengeManagerTest, FreshStoreWaitsForAChallenge) {
    Init();
    EXPECT_EQ(Run(), "0 0 off 0 0");
    EXPECT_EQ(run()->state(), State::waitChallenge);
    ASSERT_NE(run()->currentLevel(), nullptr);
    EXPECT_EQ(run()->currentLevel()->key, "201");
    EXPECT_EQ(run()->currentTheme()->next, nullptr);
    EXPECT_EQ(run()->currentChallengeTemplate()->key, "ac");
}

TEST_F(ChallengeManagerTest, StartThroughNineCompletesEndsInRewards) {
    Init();
    run()->Start();
    EXPECT_EQ(Run(), "0 3 on 0 1");
    EXPECT_EQ(Stored(), "0 3 1 0");
    // Each of the first eight completes moves the index by one, so i = 3 stands on level 204. The
    // cleared count stays 0 while the run is on.
    for (int i = 1; i <= 8; ++i) {
        run()->Complete();
        EXPECT_EQ(Run(), std::to_string(i) + " 3 on 0 1");
        EXPECT_EQ(run()->currentLevel()->key, std::to_string(201 + i));
    }
    // The ninth complete has no next level: the index stays at 8, the run goes off, and the count
    // becomes 9, which puts the state at rewards (2).
    run()->Complete();
    EXPECT_EQ(Run(), "8 3 off 9 2");
    EXPECT_EQ(Stored(), "8 3 0 9");
    // The panel takes the rewards.
    run()->SetCompletedLevelCount(0);
    EXPECT_EQ(run()->state(), State::waitChallenge);
}

TEST_F(ChallengeManagerTest, StopKeepsTheLevelsClearedBeforeIt) {
    // A stop turns the index into the cleared count: four completes give 4 levels and state 2,
    // while none give 0 and state 0, with nothing to collect.
    struct Case {
        int completes;
        const char* after;
    } cases[] = {{4, "4 3 off 4 2"}, {0, "0 3 off 0 0"}};
    for (const Case& c : cases) {
        SCOPED_TRACE("stopped at " + std::to_string(c.completes));
        // The store is emptied before the relaunch, or the second case would load the run left by
        // the first.
        kv->DeleteAll();
        Relaunch();
        run()->Start();
        for (int i = 0; i < c.completes; ++i)
            run()->Complete();
        run()->Stop();
        EXPECT_EQ(Run(), c.after);
        Relaunch();
        EXPECT_EQ(Run(), c.after) << "a run survives a restart";
    }
}

TEST_F(ChallengeManagerTest, StoredLevelIndexIsClampedAndWrittenBack) {
    struct Case {
        int stored;
        int index;
    } cases[] = {{12, 8}, {-3, 0}, {5, 5}};
    for (const Case& c : cases) {
        SCOPED_TRACE("stored " + std::to_string(c.stored));
        kv->SetInt("challengeLevelIndex", c.stored);
        kv->SetInt("isChallenging", 1);
        kv->SetInt("remainingChallengeTimes", 2);
        // Made anew for each case and before the relaunch, so it holds only the messages of this
        // load.
        engine::LogCapture log;
        Relaunch();
        EXPECT_EQ(run()->levelIndex(), c.index);
        // The warning names the stored value and is expected only when it was changed: 12 and -3
        // warn, 5 loads silently.
        EXPECT_EQ(log.Contains(engine::LogLevel::Warning, "challengeLevelIndex " + std::to_string(c.stored)),
                  c.stored != c.index);
        EXPECT_EQ(run()->currentLevel()->key, std::to_string(201 + c.index));
        EXPECT_EQ(kv->GetInt("challengeLevelIndex"), c.index);
        EXPECT_FALSE(kv->hasUnsavedChanges());
        EXPECT_EQ(run()->state(), State::challenging);
        EXPECT_EQ(run()->remainingTimes(), 2);
    }
}

TEST_F(ChallengeManagerTest, FailureCountersCarryAcrossRuns) {
    Init();
    // The setter takes a total for the current level, so one more failure is a read plus one.
    auto fail = [&] { run()->SetCurrentLevelfailedTimes(run()->currentLevelfailedTimes() + 1); };
    run()->Start();
    run()->Complete();
    run()->Complete();
    fail();
    fail();
    run()->Stop();
    Relaunch();
    run()->Start();
    EXPECT_EQ(run()->currentLevelfailedTimes(), 0);
    // Two completes return to index 2, where the earlier run left 2 failures; one more makes the 3
    // stored under that index.
    run()->Complete();
    run()->Complete();
    EXPECT_EQ(run()->currentLevelfailedTimes(), 2);
    fail();
    EXPECT_EQ(kv->GetInt("ChallengefailedTimes_2"), 3);
    EXPECT_FALSE(kv->HasKey("ChallengefailedTimes_0"));
}

TEST_F(ChallengeManagerTest, ContinueHasNoFloor) {
    Init();
    run()->Start();
    for (int i = 0; i < 3; ++i)
        run()->Continue();
    EXPECT_EQ(kv->GetInt("remainingChallengeTimes"), 0);
    // Start gave 3 continues and the loop used them up. The fourth is not refused, so a caller
    // wanting a limit must check remainingTimes() itself.
    run()->Continue();
    EXPECT_EQ(run()->remainingTimes(), -1);
    EXPECT_EQ(kv->GetInt("remainingChallengeTimes"), -1);
}

TEST_F(ChallengeManagerTest, CostIsTheRemoteValueAtEveryRead) {
    Init();
    EXPECT_EQ(ChallengeManager::cost(), 3);
    // Changed after Init, so a price cached at load would still read 3.
    bridge.ints["challengeCost"] = 5;
    EXPECT_EQ(ChallengeManager::cost(), 5);
}

TEST_F(ChallengeManagerTest, ChallengeWithoutLevelsAnswersNoLevelAndKeepsTheStoredRun) {
    // Seeded before Init so the load meets a run in progress; completedLevelCount is left out and
    // shows as a dash below.
    kv->SetInt("challengeLevelIndex", 4);
    kv->SetInt("isChallenging", 1);
    kv->SetInt("remainingChallengeTimes", 2);
    bridge.mainKey = "empty";
    Init();
    ASSERT_NE(run(), nullptr);
    EXPECT_EQ(Errors("challenge"), 1u);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "a theme without levels"));
    EXPECT_EQ(run()->currentLevel(), nullptr);
    EXPECT_EQ(run()->state(), State::waitChallenge);
    // With no levels these calls change neither the state nor the store, and log no further error.
    run()->Start();
    run()->Complete();
    run()->Stop();
    run()->Continue();
    EXPECT_EQ(run()->state(), State::waitChallenge);
    EXPECT_EQ(run()->currentLevel(), nullptr);
    EXPECT_EQ(Stored(), "4 2 1 -");
    EXPECT_EQ(Errors("challenge"), 1u);
}

}  // namespace
