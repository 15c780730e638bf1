// The managers over the packaged tables of the desktop configuration: the garage lists, the event-only
// items that are never offered even when the watched ads pass their 9999, the campaign and the
// nine-level challenge, and the themes' skyboxes whose art is not painted yet.
#include <gtest/gtest.h>

#include <filesystem>

#include "data/state/challenge_manager.h"
#include "data/state/manager_fixture.h"
#include "data/state/shop_manager.h"
#include "data/state/theme_manager.h"
#include "data/tables/level_template.h"
#include "data/tables/theme_template.h"
#include "engine/core/command_line.h"
#include "engine/render/render_system.h"
#include "engine/resources/resources.h"

using namespace statetest;

namespace {

class PackagedManagers : public ManagerTest {
protected:
    void SetUp() override {
        ManagerTest::SetUp();
        // The generated table texts in place of the fixture's own.
        int copied = 0;
        for (const auto& root : engine::Resources::FindContentRoots(engine::CommandLine{}, {}))
            for (const auto& entry : std::filesystem::directory_iterator(
                     root, std::filesystem::directory_options::skip_permission_denied))
                if (entry.path().extension() == ".txt" &&
                    entry.path().stem().string().find("Template") != std::string::npos) {
                    std::filesystem::copy_file(entry.path(), dir / entry.path().filename(),
                                               std::filesystem::copy_options::overwrite_existing);
                    ++copied;
                }
        if (copied == 0)
            GTEST_SKIP() << "no packaged tables found (run through ctest, or set MC_CONTENT_DIR)";
    }
};

TEST_F(PackagedManagers, GarageListsAndTheirFirstItems) {
    Init();
    ShopManager* shop = ShopManager::Instance();
    ASSERT_EQ(shop->motorcycles.size(), 8u);
    ASSERT_EQ(shop->weapons.size(), 8u);
    EXPECT_EQ(shop->selectedMotorcycle()->key, "1001");
    EXPECT_TRUE(shop->selectedMotorcycle()->getted) << "the first vehicle is free";
    EXPECT_EQ(shop->selectedWeapon()->key, "1001");
    EXPECT_TRUE(shop->selectedWeapon()->getted);
    EXPECT_EQ(shop->motorcycles[7]->key, "1008");
    for (ShopData* item :
         {static_cast<ShopData*>(shop->motorcycles[0]), static_cast<ShopData*>(shop->weapons[0])})
        EXPECT_EQ(item->maxLevel, 5) << item->id;
}

TEST_F(PackagedManagers, EventOnlyItemsStayOutOfEveryOfferPastAnyAdCount) {
    kv->SetInt("gem", 1000000);
    kv->SetInt("gamePlayTimes", 1000);
    kv->SetInt("motorWatchAdsTimes", 20000);
    kv->SetInt("weaponWatchAdsTimes", 20000);
    Init();
    ShopManager* shop = ShopManager::Instance();
    shop->motorcycles[0]->WatchAds();
    shop->weapons[0]->WatchAds();
    for (const char* key : {"1006", "1007"})
        EXPECT_FALSE(shop->motorcycleDic.at(key)->getted) << "vehicle " << key;
    for (const char* key : {"1005", "1007"})
        EXPECT_FALSE(shop->weaponDic.at(key)->getted) << "weapon " << key;
    // Everything else was granted by the ads: nothing is left to sell, recommend or lend.
    EXPECT_EQ(shop->purchasableMotorcycle(), nullptr);
    EXPECT_EQ(shop->purchasableWeapon(), nullptr);
    EXPECT_EQ(shop->recommendMotor(), nullptr);
    EXPECT_EQ(shop->recommendWeapon(), nullptr);
    EXPECT_EQ(shop->trialMotor(), nullptr);
    shop->SetTrialWeaponIndex(99);
    EXPECT_EQ(shop->trialWeapon(), nullptr);
}

TEST_F(PackagedManagers, CampaignChallengeAndTheirLook) {
    auto& render = engine.AddSubsystem<engine::RenderSystem>(engine);
    for (const char* channel : {"android_googleplay", "ios_appstore", "none"}) {
        SCOPED_TRACE(channel);
        bridge.channelName = channel;
        Relaunch();
        EXPECT_EQ(ThemeManager::Instance()->mTotalLevelCount, 30);
    }
    ThemeManager* campaign = ThemeManager::Instance();
    EXPECT_EQ(campaign->currentLevel->key, "1001");
    ChallengeManager* challenge = ChallengeManager::instance();
    challenge->Start();
    for (int i = 0; i < 9; ++i)
        challenge->Complete();
    EXPECT_EQ(challenge->completedLevelCount(), 9);
    EXPECT_EQ(challenge->currentLevel()->key, "2009");

    log.Clear();
    campaign->currentTheme->SetupGlobalEnvironment();
    const ThemeTemplate& row = *campaign->currentTheme->template_;
    EXPECT_NEAR(render.settings().fogColor.b, static_cast<float>(row.fogB) / 255.f, 1e-6);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "skybox material '" + row.skybox + "' is missing"));
}

}  // namespace
