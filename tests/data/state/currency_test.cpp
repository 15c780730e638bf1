// Coins, gems and flags: saved before their events, reported with the new balance, no floor, and
// still there after a restart.
#include <gtest/gtest.h>

#include "data/state/state_fixture.h"

using namespace statetest;

namespace {

class Currency : public StateTest {
protected:
    void SetUp() override {
        StateTest::SetUp();
        PutTables();
        Init();
    }
};

struct Kind {
    const char* name;
    const char* reported;
    int (*get)();
    void (*set)(int);
    void (*add)(int, std::string_view);
    void (*reduce)(int, std::string_view);
    engine::Event<int>* changed;
    int initial;
};

const Kind kKinds[] = {
    {"coin", "coin", [] { return GameManager::coin(); }, [](int v) { GameManager::SetCoin(v); },
     &GameManager::AddCoin, &GameManager::ReduceCoin, &GameManager::onCoinChanged, 500},
    {"gem", "diamond", [] { return GameManager::gem(); }, [](int v) { GameManager::SetGem(v); },
     &GameManager::AddGem, &GameManager::ReduceGem, &GameManager::onGemChanged, 60},
    {"flag", "flag", [] { return GameManager::flag(); }, [](int v) { GameManager::SetFlag(v); },
     &GameManager::AddFlag, &GameManager::ReduceFlag, &GameManager::onFlagChanged, 0},
};

TEST_F(Currency, EventsCarryTheBalanceAlreadySaved) {
    for (const Kind& k : kKinds) {
        SCOPED_TRACE(k.name);
        EXPECT_EQ(k.get(), k.initial);
        std::vector<int> seen;
        k.changed->Subscribe([&](int balance) {
            // The handler runs after the save: the store has nothing pending and holds the new value.
            EXPECT_FALSE(kv->hasUnsavedChanges());
            EXPECT_EQ(kv->GetInt(k.name, -1), balance);
            seen.push_back(balance);
        });
        k.add(25, "reward");
        k.reduce(5, "shop");
        k.set(k.get());  // the same balance again still saves and raises
        k.add(0, "nothing");
        const int a = k.initial + 25, b = a - 5;
        EXPECT_EQ(seen, (std::vector<int>{a, b, b, b}));
        EXPECT_EQ(reports.lines, (std::vector<std::string>{
                                     std::string("get ") + k.reported + " reward 25 " + std::to_string(a),
                                     std::string("cost ") + k.reported + " shop 5 " + std::to_string(b),
                                     std::string("get ") + k.reported + " nothing 0 " + std::to_string(b)}));
        reports.lines.clear();
    }
}

TEST_F(Currency, SpendingHasNoFloor) {
    GameManager::SetGem(30);
    GameManager::ReduceGem(100, "shop");
    EXPECT_EQ(GameManager::gem(), -70);
    EXPECT_EQ(kv->GetInt("gem"), -70);
    EXPECT_EQ(reports.lines.back(), "cost diamond shop 100 -70");
}

TEST_F(Currency, BalancesNearTheIntLimitsSaturateRatherThanWrap) {
    GameManager::SetCoin(2147483600);
    GameManager::AddCoin(1000, "huge");
    EXPECT_EQ(GameManager::coin(), 2147483647);
    GameManager::SetCoin(-2147483600);
    GameManager::ReduceCoin(1000, "huge");
    EXPECT_EQ(GameManager::coin(), -2147483647 - 1);
}

TEST_F(Currency, BalancesAndSigninAreReadBackAfterARestart) {
    const std::filesystem::path file = dir / "save" / "keyvalue.db";
    Restart();
    kv = std::make_unique<engine::KeyValueStore>(file);
    Init();
    GameManager::AddCoin(40, "race");
    GameManager::ReduceGem(10, "shop");
    GameManager::AddFlag(3, "event");
    GameManager::SetSigninTimes(2);
    const int64_t next = GameManager::sNextSigninTime;

    // Every change is on disk already: nothing waits for a save on the way out.
    EXPECT_FALSE(kv->hasUnsavedChanges());
    Restart();
    kv.reset();
    kv = std::make_unique<engine::KeyValueStore>(file);
    Init();
    EXPECT_EQ(GameManager::coin(), 540);
    EXPECT_EQ(GameManager::gem(), 50);
    EXPECT_EQ(GameManager::flag(), 3);
    EXPECT_EQ(GameManager::signinTimes(), 2);
    EXPECT_EQ(GameManager::sNextSigninTime, next);
}

TEST_F(Currency, SubscribersMayLeaveAndJoinWhileABalanceChanges) {
    std::vector<std::string> calls;
    engine::EventToken second = 0;
    GameManager::onCoinChanged.Subscribe([&](int v) {
        calls.push_back("first " + std::to_string(v));
        GameManager::onCoinChanged.Unsubscribe(second);
        GameManager::onCoinChanged.Subscribe([&](int w) { calls.push_back("late " + std::to_string(w)); });
    });
    second =
        GameManager::onCoinChanged.Subscribe([&](int v) { calls.push_back("second " + std::to_string(v)); });
    GameManager::SetCoin(1);
    EXPECT_EQ(calls, (std::vector<std::string>{"first 1"}));
}

}  // namespace
