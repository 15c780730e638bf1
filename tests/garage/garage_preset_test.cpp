// The garages' presets across the end of a run: they point into the shop's lists, which the process
// reset frees with the rest of the player state.
#include <gtest/gtest.h>

#include "app/loading_scene.h"
#include "data/state/shop_data_motorcycle.h"
#include "data/state/shop_data_weapon.h"
#include "data/state/shop_manager.h"
#include "engine/services/key_value_store.h"
#include "garage/garage_scene_fixture.h"
#include "garage/shop_item_attribute_panel.h"

namespace garagetest {
namespace {

TEST_F(GarageSceneTest, APresetLeftByAnEndedRunGoesWithTheShopAndTheNextRunShowsTheEquippedItems) {
    ASSERT_TRUE(ReachHome());
    ShopManager* shop = ShopManager::Instance();
    ASSERT_NE(shop, nullptr);
    MotorcycleScene::selected = shop->motorcycles.back();
    WeaponScene::selected = shop->weapons.back();
    auto store = ReopenStore();
    EXPECT_EQ(MotorcycleScene::selected, nullptr);
    EXPECT_EQ(WeaponScene::selected, nullptr);

    // The next run's garages, entered with nothing preset, read none of the old run's items.
    store.reset();
    ResetSceneStatics();
    ASSERT_TRUE(ReachHome());
    shop = ShopManager::Instance();
    LoadingScene::GotoScene(MotorcycleScene::kSceneName, "LoadingScene");
    MotorcycleScene* motor = AwaitGarage<MotorcycleScene>();
    ASSERT_NE(motor, nullptr);
    EXPECT_EQ(motor->itemPanel()->shopData(), shop->selectedMotorcycle());
    TapGarage("goback");
    ASSERT_TRUE(Pump([&] { return InGameScene(); }));
    LoadingScene::GotoScene(WeaponScene::kSceneName, "LoadingScene");
    WeaponScene* weapon = AwaitGarage<WeaponScene>();
    ASSERT_NE(weapon, nullptr);
    EXPECT_EQ(weapon->itemPanel()->shopData(), shop->selectedWeapon());
}

}  // namespace
}  // namespace garagetest
