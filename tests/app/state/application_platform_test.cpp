// GameManager on the real application object: remote values through GameApplication::Instance, the
// main row and the text rewrite through DifferenceManager, the A/B group in the engine's store, and the
// bridge's services on the registered object; and without one, reads and services that make none.
#include <gtest/gtest.h>

#include <memory>

#include <nlohmann/json.hpp>

#include "app/application_platform.h"
#include "app/game_application.h"
#include "app/state/on_the_application.h"
#include "core/ab_test_manager.h"
#include "data/state/game_platform.h"
#include "data/state/state_fixture.h"
#include "data/state/task_manager.h"
#include "data/tables/main_template.h"
#include "data/tables/string_template.h"
#include "engine/services/key_value_store.h"
#include "engine/services/service_settings.h"
#include "support/installed_seams.h"
#include "world/world_presentation.h"

using namespace statetest;

namespace {

class OnTheApplication : public WithTheApplication<StateTest> {
protected:
    void SetUp() override {
        StateTest::SetUp();
        PutTables();
        OpenTheApplication();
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
    app->mRemoteJsonData = std::make_unique<nlohmann::json>(nlohmann::json::parse(
        R"({"difference_maintemplatekey": "1005", "difference_removegamecharacters": true,
            "gameRewardGetfreeMultiple": 7, "facebookFansUrl": "https://fans.example.test/"})"));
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
    // The game's platform on the application object, and the world's effects, as main installs them.
    testsupport::InstalledPlatform<ApplicationPlatform> installedPlatform;
    testsupport::InstalledPresentation<WorldPresentation> installedPresentation;
    void SetUp() override {
        StateTest::SetUp();
        PutTables();
        OnTheEngine();
        GameApplication::ResetForTests();
    }
    void TearDown() override {
        GameApplication::ResetForTests();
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

// main makes the application object before any scene; a haptic tick, the rating check, the update
// prompt's document or the daily tasks' host asked for without one find none and make none.
TEST_F(WithoutTheApplication, TheBridgesServicesMakeNoApplicationObjectEither) {
    GameManager::SetServices({nullptr, &clock, nullptr, nullptr, nullptr, nullptr});
    GameManager::Init();
    GamePlatform& platform = GamePlatform::Installed();
    platform.TapticImpact(GamePlatform::TapticImpactType::Medium);
    EXPECT_FALSE(platform.CanRateInGame());
    platform.RateByUrl();
    EXPECT_EQ(platform.remoteJsonData(), nullptr);
    EXPECT_EQ(platform.taskManagerHost(), nullptr);
    EXPECT_EQ(TaskManager::Instance(), nullptr);
    EXPECT_EQ(GameApplication::_instance, nullptr);
}

TEST_F(OnTheApplication, TheBridgesServicesReachTheRegisteredObject) {
    GamePlatform& platform = GamePlatform::Installed();
    EXPECT_EQ(platform.remoteJsonData(), nullptr) << "no answer yet";
    app->mRemoteJsonData =
        std::make_unique<nlohmann::json>(nlohmann::json::parse(R"({"lastVersion": {"version": "2.0.2"}})"));
    ASSERT_NE(platform.remoteJsonData(), nullptr);
    EXPECT_EQ(platform.remoteJsonData(), app->GetRemoteOriginalJsonData());
    EXPECT_EQ(platform.taskManagerHost(), app->node());
    InitOnTheGame();
    TaskManager* tasks = TaskManager::Instance();
    ASSERT_NE(tasks, nullptr);
    EXPECT_EQ(tasks->node(), app->node()) << "the daily tasks live on the application object";
    EXPECT_EQ(GameApplication::_instance, app) << "no second object";
}

TEST_F(OnTheApplication, AFollowLastsUntilUnfollowAndASecondOneReplacesTheFirst) {
    GamePlatform& platform = GamePlatform::Installed();
    const size_t answersBefore = app->onGetRemoteParamsCompleted.size();
    const size_t clicksBefore = app->onADWasClicked.size();
    int firstClicks = 0, secondClicks = 0;
    ASSERT_TRUE(platform.Follow([] {}, [&] { ++firstClicks; }));
    app->onADWasClicked.Raise();
    EXPECT_EQ(firstClicks, 1);
    ASSERT_TRUE(platform.Follow([] {}, [&] { ++secondClicks; }));
    EXPECT_EQ(app->onGetRemoteParamsCompleted.size(), answersBefore + 1) << "the first follow's answer went";
    app->onADWasClicked.Raise();
    EXPECT_EQ(firstClicks, 1) << "the first follow no longer hears the clicks";
    EXPECT_EQ(secondClicks, 1);
    platform.Unfollow();
    app->onADWasClicked.Raise();
    EXPECT_EQ(secondClicks, 1);
    EXPECT_EQ(app->onGetRemoteParamsCompleted.size(), answersBefore);
    EXPECT_EQ(app->onADWasClicked.size(), clicksBefore);
}

}  // namespace
