// A killed game keeps every change of the shop, the campaign and the challenge it acknowledged: a
// forked child grants items (by gems and by watched ads), upgrades and selects them, finishes and
// steps back levels, counts failures and runs the challenge, and is killed at random points; the
// reopened store holds the state after the last acknowledged step, or after a later one, never half
// of a step.
#include <gtest/gtest.h>

#include <climits>
#include <random>

#include "data/state/challenge_manager.h"
#include "data/state/manager_fixture.h"
#include "data/state/shop_manager.h"
#include "data/state/theme_manager.h"
#include "support/kill_harness.h"

using namespace statetest;

namespace {

constexpr int kSteps = 72;

// As an earlier run left the store: the first items selected, the challenge at its first level.
void Seed(engine::KeyValueStore& kv) {
    kv.SetString("selected_motorcycle_key", "m1");
    kv.SetString("selected_weapon_key", "w1");
    kv.SetInt("challengeLevelIndex", 0);
    kv.Save();
}

void Step(int i) {
    ShopManager* shop = ShopManager::Instance();
    ThemeManager* campaign = ThemeManager::Instance();
    ChallengeManager* challenge = ChallengeManager::instance();
    const int round = i / 9;
    switch (i % 9) {
        case 0:
            shop->motorcycleDic.at("m1")->WatchAds();  // m2 at 3, m3 at 5; m4 is for events
            break;
        case 1:
            shop->weaponDic.at("w1")->WatchAds();  // w2 at 3, w4 at 4
            break;
        case 2: {
            ShopData* items[] = {shop->motorcycles[0], shop->weapons[0], shop->motorcycles[1],
                                 shop->weapons[1]};
            items[round % 4]->Upgrade("shop");
            break;
        }
        case 3:
            if (round % 2)
                shop->SetSelectedMotorcycle(shop->motorcycles[static_cast<size_t>(round % 3)]);
            else
                shop->SetSelectedWeapon(shop->weapons[static_cast<size_t>(round % 4)]);
            break;
        case 4:
            campaign->CompleteGame();
            break;
        case 5:
            if (challenge->state() == ChallengeManager::State::challenging)
                challenge->Complete();
            else
                challenge->Start();
            break;
        case 6:
            if (round % 2)
                campaign->SetCurrentLevelfailedTimes(campaign->currentLevelfailedTimes() + 1);
            else
                challenge->SetCurrentLevelfailedTimes(challenge->currentLevelfailedTimes() + 1);
            break;
        case 7:
            if (round % 3 == 2)
                campaign->JumpToPreLevel();
            else
                (round % 2 ? static_cast<ShopData*>(shop->motorcycleDic.at("m5")) : shop->weaponDic.at("w3"))
                    ->Get("gem");
            break;
        case 8:
            if (round % 2 && challenge->state() == ChallengeManager::State::challenging)
                challenge->Stop();
            else
                challenge->Continue();
            break;
    }
}

std::string Snapshot(const engine::KeyValueStore& kv) {
    std::vector<std::string> keys = {"motorWatchAdsTimes",  "weaponWatchAdsTimes",     "gamePlayTimes",
                                     "challengeLevelIndex", "remainingChallengeTimes", "isChallenging",
                                     "completedLevelCount", "__trialWeaponIndex__"};
    for (const char* item : {"motorm1", "motorm2", "motorm3", "motorm4", "motorm5", "weaponw1", "weaponw2",
                             "weaponw3", "weaponw4"}) {
        keys.push_back(item);
        keys.push_back(std::string(item) + "level");
    }
    for (int i = 0; i <= kSteps / 9; ++i)
        keys.push_back("failedTimes_" + std::to_string(i));
    for (int i = 0; i < 9; ++i)
        keys.push_back("ChallengefailedTimes_" + std::to_string(i));
    std::string out;
    for (const std::string& key : keys)
        out += key + "=" + (kv.HasKey(key) ? std::to_string(kv.GetInt(key, INT_MIN)) : "-") + " ";
    for (const char* key : {"selected_motorcycle_key", "selected_weapon_key"})
        out += std::string(key) + "=" + kv.GetString(key, "-") + " ";
    return out;
}

class ManagerDurability : public ManagerTest {};

TEST_F(ManagerDurability, EveryAcknowledgedChangeSurvivesAKill) {
    // What the store holds after n steps, from the same steps on a store in memory.
    Seed(*kv);
    Init();
    std::vector<std::string> after{Snapshot(*kv)};
    for (int i = 0; i < kSteps; ++i) {
        Step(i);
        after.push_back(Snapshot(*kv));
    }
    ASSERT_NE(after.front(), after.back());
    // The steps reach every kind of change they are meant to.
    for (const char* change : {"motorm2=1", "motorm3=1", "weaponw2=1", "weaponw4=1", "motorm4=-", "motorm5=1",
                               "completedLevelCount=", "selected_motorcycle_key=m2"})
        EXPECT_NE(after.back().find(change), std::string::npos) << change << " in " << after.back();

    std::mt19937 draw(1919);
    int killedMidway = 0;
    for (int round = 0; round < 16; ++round) {
        const int killAfter = static_cast<int>(draw() % (kSteps + 1));
        SCOPED_TRACE("round " + std::to_string(round) + ", kill after " + std::to_string(killAfter));
        const std::filesystem::path file = dir / ("kill-" + std::to_string(round)) / "keyvalue.db";
        {
            engine::KeyValueStore seeded(file);
            Seed(seeded);
        }
        testsupport::KilledRun run = testsupport::RunAndKill(
            [&] {
                GameManager::ResetForTests();
                // Owned by the child until it dies.
                auto* store = new engine::KeyValueStore(file);
                GameManager::SetServices({store, &clock, &engine, &bridge, &reports, &random});
                GameManager::Init();
            },
            Step, kSteps, killAfter);
        ASSERT_TRUE(run.error.empty()) << run.error;
        ASSERT_GE(run.acknowledged, killAfter);
        killedMidway += run.killed && run.acknowledged < kSteps;

        engine::KeyValueStore reopened(file);
        const std::string found = Snapshot(reopened);
        bool matches = false;
        for (int j = run.acknowledged; j <= kSteps && !matches; ++j)
            matches = after[static_cast<size_t>(j)] == found;
        EXPECT_TRUE(matches) << "acknowledged " << run.acknowledged << ", found: " << found
                             << "\nexpected at least: " << after[static_cast<size_t>(run.acknowledged)];
    }
    EXPECT_GT(killedMidway, 0);
}

}  // namespace
