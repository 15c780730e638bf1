// A killed game loses nothing it said it had saved: a forked child changes currencies, sign-in, guide
// flags, the New-Year clock and the sensitivity, acknowledging each call that returned, and is killed
// at random points; the reopened store holds every acknowledged change.
#include <gtest/gtest.h>

#include <climits>
#include <random>

#include "data/state/state_fixture.h"
#include "support/kill_harness.h"

using namespace statetest;

namespace {

constexpr int kSteps = 70;

// One call per step, on a clock that moves 1300 s a step (days pass, attempts recharge).
void Step(int i, FixedClock& clock) {
    clock.Advance(1300);
    switch (i % 7) {
        case 0:
            GameManager::AddCoin(7 + i, "durability");
            break;
        case 1:
            GameManager::ReduceGem(3, "durability");
            break;
        case 2:
            GameManager::AddFlag(1, "durability");
            break;
        case 3:
            GameManager::SetSigninTimes(i);
            break;
        case 4:
            if ((i / 7) % 2)
                GameManager::SetGuideFirstBuy((i / 14) % 2 == 0);
            else
                GameManager::SetGuideFirstUse((i / 14) % 2 == 0);
            break;
        case 5:
            if ((i / 7) % 3 == 2)
                GameManager::ClearChallengeTime();
            else
                GameManager::UseChallenge();
            break;
        case 6:
            GameManager::SetSensitivityFactor(static_cast<float>(i % 10) / 10.f);
            break;
    }
}

std::string Snapshot(const engine::KeyValueStore& kv) {
    std::string out;
    for (const char* key : {"coin", "gem", "flag", "__signin__times__", "guideFirstBuy", "guideFirstUse"})
        out +=
            std::string(key) + "=" + (kv.HasKey(key) ? std::to_string(kv.GetInt(key, INT_MIN)) : "-") + " ";
    for (const char* key : {"__next_signin_time__", "newyearChallengeTime"})
        out += std::string(key) + "=" + (kv.HasKey(key) ? kv.GetString(key) : "-") + " ";
    out += "SensitivityFactor=" +
           (kv.HasKey("SensitivityFactor") ? std::to_string(kv.GetFloat("SensitivityFactor")) : "-");
    return out;
}

class Durability : public StateTest {
protected:
    void SetUp() override {
        StateTest::SetUp();
        PutTables();
    }
};

TEST_F(Durability, EveryAcknowledgedChangeSurvivesAKill) {
    // What the store holds after n calls, from the same calls on a store in memory.
    const FixedClock start = clock;
    std::vector<std::string> after;
    Init();
    after.push_back(Snapshot(*kv));
    for (int i = 0; i < kSteps; ++i) {
        Step(i, clock);
        after.push_back(Snapshot(*kv));
    }
    ASSERT_NE(after.front(), after.back());

    std::mt19937 random(1616);
    int killedMidway = 0;
    for (int round = 0; round < 16; ++round) {
        const int killAfter = static_cast<int>(random() % (kSteps + 1));
        SCOPED_TRACE("round " + std::to_string(round) + ", kill after " + std::to_string(killAfter));
        const std::filesystem::path file = dir / ("kill-" + std::to_string(round)) / "keyvalue.db";
        FixedClock childClock = start;
        testsupport::KilledRun run = testsupport::RunAndKill(
            [&] {
                GameManager::ResetForTests();
                // Owned by the child until it dies.
                auto* store = new engine::KeyValueStore(file);
                GameManager::SetServices({store, &childClock, &engine, &platform, &reports});
                GameManager::Init();
            },
            [&](int i) { Step(i, childClock); }, kSteps, killAfter);
        ASSERT_TRUE(run.error.empty()) << run.error;
        ASSERT_GE(run.acknowledged, killAfter);
        killedMidway += run.killed && run.acknowledged < kSteps;

        engine::KeyValueStore reopened(file);
        const std::string found = Snapshot(reopened);
        // The child may have got further than it told; never less far.
        bool matches = false;
        for (int j = run.acknowledged; j <= kSteps && !matches; ++j)
            matches = after[static_cast<size_t>(j)] == found;
        EXPECT_TRUE(matches) << "acknowledged " << run.acknowledged << ", found: " << found
                             << "\nexpected at least: " << after[static_cast<size_t>(run.acknowledged)];
    }
    EXPECT_GT(killedMidway, 0);
}

}  // namespace
