// GameManager on the real application object: remote values through GameApplication::Instance, the
// main row and the text rewrite through DifferenceManager, the A/B group in the engine's store; and
// without one, reads that make none.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "app/game_application.h"
#include "core/ab_test_manager.h"
#include "data/state/game_platform.h"
#include "data/state/state_fixture.h"
#include "data/tables/main_template.h"
#include "data/tables/string_template.h"
#include "engine/services/key_value_store.h"

using namespace statetest;

namespace {

class OnTheApplication : public StateTest {
protected:
    engine::KeyValueStore* store = nullptr;
    GameApplication* app = nullptr;

    void SetUp() override {
        StateTest::SetUp();
        PutTables();
        store = &OnTheEngine();
        GameApplication::ResetInstanceForTests();
        app = GameApplication::Instance();
        ASSERT_NE(app, nullptr);
    }
    void TearDown() override {
        GameApplication::ResetInstanceForTests();
        StateTest::TearDown();
    }
    // Nothing injected but the clock: everything else is the game's own.
    void InitOnTheGame() {
        GameManager::SetServices({nullptr, &clock, nullptr, nullptr, nullptr, nullptr});
        GameManager::Init();
    }
};

TEST_F(OnTheApplication, TheEditionPicksTheMainRow) {
    store->SetString("app_tag", "en_arab");
    InitOnTheGame();
    ASSERT_NE(GameManager::config, nullptr);
    EXPECT_EQ(GameManager::config->key, "1005");
    EXPECT_EQ(GameManager::gem(), 5);
    EXPECT_EQ(store->GetInt("gem", -1), -1);  // a default, not a write
    EXPECT_TRUE(store->HasKey("firstLaunchTicks"));
    EXPECT_TRUE(store->HasKey("abtest_v2.0.1"));
    EXPECT_EQ(ABTestManager::abtValue(), "v2.0.1." + std::to_string(store->GetInt("abtest_v2.0.1")));
}

TEST_F(OnTheApplication, RemoteValuesReachTheSwitchesAndTheTunables) {
    app->mRemoteJsonData = nlohmann::json::parse(
        R"({"difference_maintemplatekey": "1005", "difference_removegamecharacters": true,
            "gameRewardGetfreeMultiple": 7, "facebookFansUrl": "https://fans.example.test/"})");
    InitOnTheGame();
    EXPECT_EQ(GameManager::config->key, "1005");
    EXPECT_EQ(StringTemplate::Tem("@7001")->text, "the 比赛 of 比赛s");
    EXPECT_EQ(GameManager::gameRewardGetfreeMultiple(), 7);
    EXPECT_EQ(GameManager::facebookFansUrl(), "https://fans.example.test/");
    EXPECT_EQ(GameManager::getfreeGemRewardCount(), 50);
}

TEST_F(OnTheApplication, WithoutAnyRemoteAnswerTheDefaultEditionPlaysTheFirstRow) {
    InitOnTheGame();
    EXPECT_EQ(GameManager::config->key, "1001");
    EXPECT_EQ(StringTemplate::Tem("@7001")->text, "the 游戏 of 游戏s");
    EXPECT_EQ(GameManager::coin(), 500);
    GameManager::AddCoin(5, "test");
    EXPECT_EQ(store->GetInt("coin"), 505);
    EXPECT_FALSE(store->hasUnsavedChanges());
}

// Making the application object starts the remote request: the player state's reads (remote values,
// the edition, the channel, the campaign's start with its native value) must find none there and make
// none.
class WithoutTheApplication : public StateTest {
protected:
    void SetUp() override {
        StateTest::SetUp();
        PutTables();
        OnTheEngine();
        GameApplication::ResetInstanceForTests();
    }
    void TearDown() override {
        GameApplication::ResetInstanceForTests();
        StateTest::TearDown();
    }
};

TEST_F(WithoutTheApplication, ThePlayerStatesReadsMakeNoApplicationObject) {
    GameManager::SetServices({nullptr, &clock, nullptr, nullptr, nullptr, nullptr});
    GameManager::Init();
    ASSERT_TRUE(GameManager::initialized());
    EXPECT_EQ(GameManager::config->key, "1001");
    EXPECT_FALSE(GameManager::ratingsGuide());
    EXPECT_EQ(GameManager::gameRewardGetfreeMultiple(), 4);
    EXPECT_EQ(GameManager::platform().channel(), "none");
    EXPECT_FALSE(GamePlatform::Installed().IsInterstitialAdAvailable());
    EXPECT_EQ(GameApplication::_instance, nullptr);
}

}  // namespace
