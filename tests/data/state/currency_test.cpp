// Coins, gems and flags: saved before their events, reported with the new balance, never below 0 nor
// past the int limit, and still there after a restart.
#include <gtest/gtest.h>

#include "data/state/player_store.h"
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
    void (*add)(int64_t, std::string_view);
    void (*reduce)(int64_t, std::string_view);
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

// Under a save scope the save waits for the scope's end, so there the event comes first: its listener
// sees the new balance not yet on disk, and what it writes joins the scope's one save.
TEST_F(Currency, UnderASaveScopeTheEventComesBeforeTheOneSaveItsListenerJoins) {
    std::vector<std::string> seen;
    GameManager::onGemChanged.Subscribe([&](int balance) {
        seen.push_back(std::to_string(balance) + (kv->hasUnsavedChanges() ? " pending" : " saved"));
        kv->SetInt("gemSeen", balance);
    });
    {
        PlayerStore::SaveScope together;
        GameManager::AddGem(40, "reward");
        EXPECT_EQ(seen, (std::vector<std::string>{"100 pending"}));
        EXPECT_EQ(GameManager::gem(), 100);
        EXPECT_TRUE(kv->hasUnsavedChanges()) << "the grant and the listener's write wait for the scope";
    }
    EXPECT_FALSE(kv->hasUnsavedChanges());
    EXPECT_EQ(kv->GetInt("gemSeen", -1), 100);
    // Outside a scope the event follows the save.
    GameManager::AddGem(1, "reward");
    EXPECT_EQ(seen, (std::vector<std::string>{"100 pending", "101 saved"}));
}

TEST_F(Currency, NoPathTakesABalanceBelowZero) {
    struct Case {
        const char* what;
        int balance;
        void (*change)();
        int after;
        const char* logged;  // empty: nothing
    };
    const Case cases[] = {
        {"spending more than there is", 30, [] { GameManager::ReduceGem(100, "shop"); }, 0,
         "the balance stops at 0"},
        {"spending it all", 30, [] { GameManager::ReduceGem(30, "shop"); }, 0, ""},
        {"a negative grant", 30, [] { GameManager::AddGem(-50, "gift"); }, 30, "a grant never takes away"},
        {"a negative spend", 30, [] { GameManager::ReduceGem(-50, "shop"); }, 30, "a spend never gives"},
        {"a spend past the int range", 30, [] { GameManager::ReduceGem(int64_t{1} << 40, "shop"); }, 0,
         "the balance stops at 0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GameManager::SetGem(c.balance);
        log.Clear();
        c.change();
        EXPECT_EQ(GameManager::gem(), c.after);
        EXPECT_EQ(kv->GetInt("gem"), c.after);
        if (*c.logged) {
            EXPECT_TRUE(log.Contains(engine::LogLevel::Error, c.logged));
        } else {
            EXPECT_EQ(log.Count(engine::LogLevel::Warning), 0u);
        }
    }
    EXPECT_EQ(reports.lines.back(), "cost diamond shop 2147483647 0");
}

TEST_F(Currency, BalancesAndLargeGrantsSaturateAtTheIntLimitRatherThanWrap) {
    GameManager::SetCoin(2147483600);
    GameManager::AddCoin(1000, "huge");
    EXPECT_EQ(GameManager::coin(), 2147483647);
    // A multiple times a reward, past the int range: the balance fills up instead of wrapping.
    GameManager::SetCoin(100);
    GameManager::AddCoin(int64_t{1000000} * 1000000, "huge");
    EXPECT_EQ(GameManager::coin(), 2147483647);
    GameManager::SetCoin(-2147483600);
    GameManager::ReduceCoin(1000, "huge");
    EXPECT_EQ(GameManager::coin(), 0);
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
