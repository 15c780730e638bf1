// The managers over the packaged tables of the desktop configuration: the garage lists, the event-only
// items that are never offered even when the watched ads pass their 9999, the campaign and the
// nine-level challenge, and the current theme's look: its fog and its packaged skybox.
#include <gtest/gtest.h>

#include <filesystem>

#include "data/state/challenge_manager.h"
#include "data/state/manager_fixture.h"
#include "data/state/shop_manager.h"
#include "data/state/theme_manager.h"
#include "data/tables/level_template.h"
#include "data/tables/main_template.h"
#include "data/tables/theme_template.h"
#include "data/tables/weapon_template.h"
#include "engine/core/command_line.h"
#include "engine/render/render_system.h"
#include "engine/resources/resources.h"

using namespace statetest;

namespace {

// Swaps only the content: the managers read the packaged tables, while the store, clock and bridge
// stay the fixture's, so a test can still seed a player's state before Init.
class PackagedManagers : public ManagerTest {
protected:
    void SetUp() override {
        ManagerTest::SetUp();
        // The generated table texts in place of the fixture's own.
        int copied = 0;
        // Goes through every content root, so when two roots hold a table of the same name the
        // later one wins.
        for (const auto& root : engine::Resources::FindContentRoots(engine::CommandLine{}, {}))
            for (const auto& entry : std::filesystem::directory_iterator(
                     root, std::filesystem::directory_options::skip_permission_denied))
                if (entry.path().extension() == ".txt" &&
                    entry.path().stem().string().find("Template") != std::string::npos) {
                    // The base SetUp has already put tables of the same names here, and copy_file
                    // fails on an existing target unless it is told to overwrite.
                    std::filesystem::copy_file(entry.path(), dir / entry.path().filename(),
                                               std::filesystem::copy_options::overwrite_existing);
                    ++copied;
                }
        // Without the skip the tests would run on the fixture's small tables and say nothing about
        // the packaged ones.
        if (copied == 0)
            GTEST_SKIP() << "no packaged tables found (run through ctest, or set MC_CONTENT_DIR)";
    }
};

TEST_F(PackagedManagers, GarageListsAndTheirFirstItems) {
    Init();
    ShopManager* shop = ShopManager::Instance();
    ASSERT_FALSE(shop->motorcycles.empty());
    ASSERT_FALSE(shop->weapons.empty());
    // Nothing was saved in this store, so the selection has to fall back to the first item of the
    // list.
    EXPECT_EQ(shop->selectedMotorcycle(), shop->motorcycles.front());
    EXPECT_TRUE(shop->selectedMotorcycle()->getted) << "the first vehicle is free";
    EXPECT_EQ(shop->selectedWeapon(), shop->weapons.front());
    EXPECT_TRUE(shop->selectedWeapon()->getted) << "the first weapon is free";
    // Every configured trial weapon is one of the shop's.
    for (const WeaponTemplate* row : GameManager::config->TrialWeaponList)
        EXPECT_TRUE(row && shop->weaponDic.count(row->key)) << (row ? row->key : "a missing row");
    for (ShopData* item : shop->motorcycles)
        EXPECT_GE(item->maxLevel, 1) << item->id;
    for (ShopData* item : shop->weapons)
        EXPECT_GE(item->maxLevel, 1) << item->id;
}

TEST_F(PackagedManagers, EventOnlyItemsStayOutOfEveryOfferPastAnyAdCount) {
    // Seeded before Init so the managers start from these values. They are large enough that no
    // shortage of gems, plays or ads can be why an item is held back; only its event-only mark is
    // left.
    kv->SetInt("gem", 1000000);
    kv->SetInt("gamePlayTimes", 1000);
    kv->SetInt("motorWatchAdsTimes", 20000);
    kv->SetInt("weaponWatchAdsTimes", 20000);
    Init();
    ShopManager* shop = ShopManager::Instance();
    // The ad count is shared by the whole list, so one more ad on the first item, 20001 in all,
    // puts every vehicle's threshold to the test. The next line does the same for the weapons.
    shop->motorcycles[0]->WatchAds();
    shop->weapons[0]->WatchAds();
    int eventOnly = 0;
    for (ShopData* item : shop->motorcycles) {
        EXPECT_FALSE(item->activityGet && item->getted) << item->id;
        eventOnly += item->activityGet;
    }
    for (ShopData* item : shop->weapons) {
        EXPECT_FALSE(item->activityGet && item->getted) << item->id;
        eventOnly += item->activityGet;
    }
    // Guards the checks around it: with no event-only item in the tables they would all pass
    // without testing anything.
    ASSERT_GT(eventOnly, 0) << "the packaged gear holds event-only items";
    // Whatever is left to sell, recommend or lend is never one of them.
    auto notForEvents = [](const ShopData* offer) { return !offer || !offer->activityGet; };
    // Having nothing to offer is a valid answer, so a null passes; only an event-only item fails.
    EXPECT_TRUE(notForEvents(shop->purchasableMotorcycle()));
    EXPECT_TRUE(notForEvents(shop->purchasableWeapon()));
    EXPECT_TRUE(notForEvents(shop->recommendMotor()));
    EXPECT_TRUE(notForEvents(shop->recommendWeapon()));
    // Repeated because the pick may differ from call to call, and a single answer could miss a
    // wrong one.
    for (int i = 0; i < 20; ++i)
        EXPECT_TRUE(notForEvents(shop->trialMotor()));
    // The size is one past the last index, so the calls below start where the configured trial
    // list has no entry.
    shop->SetTrialWeaponIndex(static_cast<int>(GameManager::config->TrialWeaponList.size()));
    for (int i = 0; i < 20; ++i)
        EXPECT_TRUE(notForEvents(shop->trialWeapon()));
}

TEST_F(PackagedManagers, CampaignChallengeAndTheirLook) {
    // Must be in the engine before the theme's look is applied at the end, since the fog and
    // skybox are read back from its settings.
    auto& render = engine.AddSubsystem<engine::RenderSystem>(engine);
    // The last channel stays in force after the loop, so everything below runs on the campaign for
    // "none".
    for (const char* channel : {"android_googleplay", "ios_appstore", "none"}) {
        SCOPED_TRACE(channel);
        // Set before Relaunch because Init itself makes the campaign; a later change would come
        // too late for it.
        bridge.channelName = channel;
        Relaunch();
        EXPECT_GT(ThemeManager::Instance()->mTotalLevelCount, 0);
    }
    // Fetched only after the last Relaunch, as each one replaces the managers.
    ThemeManager* campaign = ThemeManager::Instance();
    ASSERT_NE(campaign->currentLevel, nullptr);
    ChallengeManager* challenge = ChallengeManager::instance();
    challenge->Start();
    for (int i = 0; i < 9; ++i)
        challenge->Complete();
    // The challenge panels show nine levels.
    EXPECT_EQ(challenge->completedLevelCount(), 9);
    EXPECT_EQ(challenge->state(), ChallengeManager::State::rewards);

    // The theme's skybox material as packaged, beside the tables in the fixture's folder.
    const ThemeTemplate& row = *campaign->currentTheme->template_;
    // With an empty cell the path below would be just ".mat", and the failure would point at the
    // wrong cause.
    ASSERT_FALSE(row.skybox.empty());
    const std::filesystem::path material = row.skybox + ".mat";
    bool packaged = false;
    // Here the first root holding the file wins and the rest are passed over, unlike the tables in
    // SetUp, where the last one does.
    for (const auto& root : engine::Resources::FindContentRoots(engine::CommandLine{}, {}))
        if (!packaged && std::filesystem::exists(root / material)) {
            // copy_file does not make missing folders, so the material's own path is created
            // first.
            std::filesystem::create_directories((dir / material).parent_path());
            std::filesystem::copy_file(root / material, dir / material,
                                       std::filesystem::copy_options::overwrite_existing);
            packaged = true;
        }
    ASSERT_TRUE(packaged) << "the content has no " << material;

    // Drops lines logged during the relaunches, so a skybox error found below can only come from
    // this setup.
    log.Clear();
    campaign->currentTheme->SetupGlobalEnvironment();
    // Table cells run from 0 to 255 and the renderer takes 0 to 1, so a cell of 51 becomes 0.2;
    // the tolerance allows for float rounding.
    EXPECT_NEAR(render.settings().fogColor.b, static_cast<float>(row.fogB) / 255.f, 1e-6);
    ASSERT_NE(render.settings().skybox, nullptr) << "the theme set no skybox";
    EXPECT_FALSE(log.Contains(engine::LogLevel::Error, "skybox")) << "the packaged skybox was not read";
}

}  // namespace
