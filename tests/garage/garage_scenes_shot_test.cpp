// Both garages as the player sees them, drawn by OpenGL in English and in Farsi: the vehicle on its
// turntable, a melee weapon and a gun over the pedestal, each reached by tapping the arrows, with the
// item panel, tag strip and name; then every weapon in turn over its pedestal. A few pixels are checked;
// the pictures go to $MC_SCREENSHOT_GARAGE_SCENE_DIR (default the working folder) as
// garage_<item>_<language>.png and garage_weapon_<key>.png to be looked at. On the display when there is
// one (ctest runs it once more under Xvfb), else SDL's offscreen driver.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "data/state/game_manager.h"
#include "data/state/shop_manager.h"
#include "data/state/theme_manager.h"
#include "data/tables/weapon_template.h"
#include "engine/core/node.h"
#include "engine/render/camera.h"
#include "engine/render/mesh_renderer.h"
#include "engine/resources/texture.h"
#include "garage/garage_scene_fixture.h"
#include "support/gl_ui_shot.h"
#include "support/ui_tap.h"

using namespace engine;

namespace garagetest {
namespace {

enum class Item { vehicle, melee, gun };

struct Shot {
    const char* name;
    const char* appTag;
    Item item;
};

// gtest shows the case by its name, never by its bytes.
void PrintTo(const Shot& c, std::ostream* os) {
    *os << c.name;
}

using testsupport::Count;
using testsupport::ScreenRect;

class GarageSceneShot : public racetest::RaceSceneShotOf<GarageSceneTest>,
                        public ::testing::WithParamInterface<Shot> {};

TEST_P(GarageSceneShot, TheGarageOnItsItem) {
    const Shot& shot = GetParam();
    ASSERT_NE(Reach(shot.appTag), nullptr) << backendError;
    GameManager::SetGuideFirstUse(false);
    GameManager::SetGuideFirstBuy(false);
    ThemeManager::Instance()->playTimes = 12;
    GameManager::SetCoin(12840);
    GameManager::SetGem(356);
    ShopManager* shop = ShopManager::Instance();
    int target = 0;
    if (shot.item == Item::vehicle) {
        target = 2;
        ASSERT_NE(Enter<MotorcycleScene>(shop->motorcycles.front()), nullptr);
    } else {
        const WeaponType type = shot.item == Item::melee ? WeaponType::stick : WeaponType::gun;
        for (ShopDataWeapon* w : shop->weapons)
            if (w->index > 1 && w->template_->type == type) {
                target = w->index;
                break;
            }
        ASSERT_NE(Enter<WeaponScene>(shop->weapons.front()), nullptr);
    }
    for (int i = 0; i < target; ++i)
        TapGarage("rightArrow");
    ASSERT_EQ(garage()->selectIndex(), target);
    Seconds(1.2);  // dropped in, grown in

    auto picture = Shoot(nullptr, testsupport::ShotIn("MC_SCREENSHOT_GARAGE_SCENE_DIR",
                                                      std::string("garage_") + shot.name + ".png"));
    ASSERT_TRUE(picture);
    // The name in white over the room, and both arrows in their yellow.
    const Rect name = ScreenRect(GarageNode("name"));
    EXPECT_GT(Count(picture, name, [](Color c) { return c.r > 0.9f && c.g > 0.9f && c.b > 0.9f; }), 150);
    for (const char* arrow : {"leftArrow", "rightArrow"}) {
        const Rect r = ScreenRect(GarageNode(arrow));
        EXPECT_GT(Count(picture, r, [](Color c) { return c.r > 0.8f && c.g > 0.6f && c.b < 0.4f; }),
                  int(r.width * r.height * 0.08f))
            << arrow;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Garages, GarageSceneShot,
    ::testing::Values(Shot{"vehicle_en", "en_gp", Item::vehicle}, Shot{"melee_en", "en_gp", Item::melee},
                      Shot{"gun_en", "en_gp", Item::gun}, Shot{"vehicle_fa", "en_arab", Item::vehicle},
                      Shot{"melee_fa", "en_arab", Item::melee}, Shot{"gun_fa", "en_arab", Item::gun}),
    [](const ::testing::TestParamInfo<Shot>& info) { return std::string(info.param.name); });

// Every weapon of the table in turn, framed over the pedestal: seen through the garage's camera it stands in
// the middle of the screen, clear of the name above and of the bottom panel below, and fills the space
// between them. The pictures go to $MC_SCREENSHOT_GARAGE_SCENE_DIR as garage_weapon_<key>.png.
class WeaponGarageShot : public racetest::RaceSceneShotOf<GarageSceneTest> {};

TEST_F(WeaponGarageShot, EveryWeaponFramedOverThePedestal) {
    ASSERT_NE(Reach("en_gp"), nullptr) << backendError;
    GameManager::SetGuideFirstUse(false);
    GameManager::SetGuideFirstBuy(false);
    ShopManager* shop = ShopManager::Instance();
    auto* garage = Enter<WeaponScene>(shop->weapons.front());
    ASSERT_NE(garage, nullptr);
    for (ShopDataWeapon* w : shop->weapons) {
        SCOPED_TRACE(w->template_->key);
        garage->SetSelectIndex(w->index);
        Seconds(1.2);  // grown in
        auto picture = Shoot(nullptr, testsupport::ShotIn("MC_SCREENSHOT_GARAGE_SCENE_DIR",
                                                          "garage_weapon_" + w->template_->key + ".png"));
        ASSERT_TRUE(picture);
        engine::Camera* camera = engine::Camera::Main(*engine);
        ASSERT_NE(camera, nullptr);
        std::vector<engine::MeshRenderer*> parts;
        garage->weaponObject()->GetComponentsInChildren<engine::MeshRenderer>(parts);
        float left = 1e9f, right = -1e9f, bottom = 1e9f, top = -1e9f;
        for (engine::MeshRenderer* part : parts) {
            const engine::Bounds b = part->bounds();
            for (int k = 0; k < 8; ++k) {
                const engine::Vec3 corner = b.center + engine::Vec3(k & 1 ? b.extents.x : -b.extents.x,
                                                                    k & 2 ? b.extents.y : -b.extents.y,
                                                                    k & 4 ? b.extents.z : -b.extents.z);
                const engine::Vec3 p = camera->WorldToScreenPoint(corner);
                left = std::min(left, p.x);
                right = std::max(right, p.x);
                bottom = std::min(bottom, p.y);
                top = std::max(top, p.y);
            }
        }
        ASSERT_LT(left, right) << "the weapon draws";
        const float width = float(picture->width());
        // Screen points count up from the bottom, rects too.
        const Rect name = ScreenRect(GarageNode("name"));
        // The item panel's card, under its quality banner.
        engine::Node* card = testsupport::FindNamed(GarageNode("BottomPage"), "bg");
        ASSERT_NE(card, nullptr);
        const Rect panel = ScreenRect(card);
        EXPECT_NEAR((left + right) / 2.f, width / 2.f, width * 0.12f) << "in the middle";
        EXPECT_LT(top, name.y) << "below the name";
        EXPECT_GT(bottom, panel.yMax()) << "above the bottom panel";
        EXPECT_GT(std::max(right - left, top - bottom), width * 0.45f) << "filling the view";
    }
}

}  // namespace
}  // namespace garagetest
