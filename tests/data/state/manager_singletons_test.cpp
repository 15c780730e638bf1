// The managers of the player's state exist only after GameManager::Init: before it each access is
// logged and answers none; after it each is made once, on first access, the campaign by Init itself.
#include <gtest/gtest.h>

#include "data/state/challenge_manager.h"
#include "data/state/manager_fixture.h"
#include "data/state/shop_data.h"
#include "data/state/shop_manager.h"
#include "data/state/theme_manager.h"

using namespace statetest;

namespace {

class ManagerSingletons : public ManagerTest {};

TEST_F(ManagerSingletons, NoneBeforeInitThenOneEach) {
    EXPECT_EQ(ShopManager::Instance(), nullptr);
    EXPECT_EQ(ThemeManager::Instance(), nullptr);
    EXPECT_EQ(ChallengeManager::instance(), nullptr);
    for (const char* name : {"ShopManager", "ThemeManager", "ChallengeManager"})
        EXPECT_TRUE(
            log.Contains(engine::LogLevel::Error, std::string(name) + " used before GameManager::Init"))
            << name;
    EXPECT_TRUE(bridge.native.empty());

    Init();
    EXPECT_NE(ThemeManager::sInstance.existing(), nullptr);
    EXPECT_EQ(ShopManager::sInstance.existing(), nullptr);
    EXPECT_EQ(ChallengeManager::sInstance.existing(), nullptr);
    ShopManager* shop = ShopManager::Instance();
    ChallengeManager* challenge = ChallengeManager::instance();
    ASSERT_NE(shop, nullptr);
    ASSERT_NE(challenge, nullptr);
    EXPECT_EQ(ShopManager::Instance(), shop);
    EXPECT_EQ(ChallengeManager::instance(), challenge);

    // A new process makes new ones from the store.
    shop->weaponDic.at("w2")->Get("gem");
    Relaunch();
    EXPECT_EQ(ShopManager::sInstance.existing(), nullptr);
    EXPECT_TRUE(ShopManager::Instance()->weaponDic.at("w2")->getted);
}

}  // namespace
