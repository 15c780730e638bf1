// The managers on the real application object: the desktop bridge's channel picks the campaign's
// themes, the level being played reaches the native side as "play_lev", and the challenge's price is
// the remote "challengeCost".
#include <gtest/gtest.h>

#include <memory>

#include <nlohmann/json.hpp>

#include "app/application_platform.h"
#include "app/game_application.h"
#include "app/state/on_the_application.h"
#include "data/state/challenge_manager.h"
#include "data/state/manager_fixture.h"
#include "data/state/theme_manager.h"
#include "data/tables/theme_template.h"
#include "engine/services/key_value_store.h"
#include "engine/services/service_settings.h"
#include "support/installed_seams.h"
#include "world/world_presentation.h"

using namespace statetest;

namespace {

class ManagersOnTheApplication : public WithTheApplication<ManagerTest> {
protected:
    void SetUp() override {
        ManagerTest::SetUp();
        OpenTheApplication();
    }
    void InitOnTheGame() {
        GameManager::SetServices({nullptr, &clock, nullptr, nullptr, nullptr, &random});
        GameManager::Init();
    }
    std::string FirstTheme() { return ThemeManager::Instance()->themes.front()->template_->key; }
};

TEST_F(ManagersOnTheApplication, TheDesktopChannelPicksTheThemes) {
    // The desktop bridge stands for the App Store unless told otherwise.
    InitOnTheGame();
    EXPECT_EQ(FirstTheme(), "tc");
    Restart();
    store->SetString("channel", "android_googleplay");
    InitOnTheGame();
    EXPECT_EQ(FirstTheme(), "ta");
}

TEST_F(ManagersOnTheApplication, TheLevelBeingPlayedReachesTheNativeSide) {
    store->SetInt("gamePlayTimes", 6);
    InitOnTheGame();
    EXPECT_EQ(app->GetKeyValueFromNativeCode("play_lev"), "7");
    ThemeManager::Instance()->CompleteGame();
    EXPECT_EQ(app->GetKeyValueFromNativeCode("play_lev"), "8");
    EXPECT_EQ(store->GetInt("gamePlayTimes"), 7);
    EXPECT_FALSE(store->hasUnsavedChanges());
}

TEST_F(ManagersOnTheApplication, TheChallengePriceIsRemote) {
    InitOnTheGame();
    EXPECT_EQ(ChallengeManager::cost(), 3);
    app->mRemoteJsonData = std::make_unique<nlohmann::json>(nlohmann::json::parse(R"({"challengeCost": 6})"));
    EXPECT_EQ(ChallengeManager::cost(), 6);
}

}  // namespace
