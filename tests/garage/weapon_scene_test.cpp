// The weapon garage entered from the home page and from the trial offer: melee weapons and guns on
// their roots, the placeholder for a row without a model, its 128-unit swipe that ticks even at the
// ends, and what a new run reads back from the store.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "data/state/game_manager.h"
#include "data/state/shop_data_weapon.h"
#include "data/state/shop_manager.h"
#include "data/state/theme_manager.h"
#include "data/tables/weapon_template.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/render/mesh.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/particle_system.h"
#include "engine/services/key_value_store.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/text.h"
#include "garage/garage_scene_fixture.h"
#include "garage/gem_get_panel.h"
#include "garage/shop_item_attribute_panel.h"
#include "support/engine_fixture.h"
#include "support/ui_tap.h"
#include "ui/zp_utils.h"
#include "world/melee_weapon_trail.h"

namespace garagetest {
namespace {

// Tests drive the garage through the fixture's entry helpers and then compare its nodes with rows
// of ShopManager's weapon list. The two helpers here look up a row by type and the model now on
// show.
class WeaponSceneTest : public GarageSceneTest {
protected:
    // Scans the list in order and returns the first row of the type whose index is above `after`,
    // or nullptr when none is left. The default of -1 lets index 0 through; passing the index of a
    // row already found gives the next one of its type.
    ShopDataWeapon* FirstOfType(WeaponType type, int after = -1) {
        for (ShopDataWeapon* w : ShopManager::Instance()->weapons)
            if (w->index > after && w->template_->type == type) return w;
        return nullptr;
    }
    // Asks the live scene each time, so the garage must be open. Call it again after selecting
    // another weapon, since that puts a new model in place.
    engine::Node* Model() const { return Live<WeaponScene>()->weaponObject(); }
};

TEST_F(WeaponSceneTest, TheHomeButtonPreselectsAndTheNextEntryShowsTheEquippedWeapon) {
    ASSERT_TRUE(ReachHome());
    ShopManager* shop = ShopManager::Instance();
    ThemeManager::Instance()->playTimes = 40;
    GameManager::SetGem(100000);
    // Noted before the home button is pressed, so the row the garage opens on can be compared with
    // it.
    ShopDataWeapon* buyable = shop->purchasableWeapon();
    ASSERT_NE(buyable, nullptr);
    HomeButtonSwitch<WeaponScene>();
    WeaponScene* garage = AwaitGarage<WeaponScene>();
    ASSERT_NE(garage, nullptr);
    EXPECT_EQ(garage->selectIndex(), buyable->index);
    // The static hand-over is empty once the garage is open, so this preselection cannot leak into
    // the next entry.
    EXPECT_EQ(WeaponScene::selected, nullptr);
    EXPECT_EQ(WeaponScene::lastEnterDays(), GameManager::nowDay());
    EXPECT_EQ(garage->itemPanel()->shopData(), buyable);
    EXPECT_EQ(GarageNode("name")->GetComponent<engine::Text>()->text(), buyable->name());

    PressAndRelease(engine::Key::Escape);
    ASSERT_TRUE(Pump([&] { return InGameScene(); }));
    // The row type is spelled out because it cannot be deduced from nullptr. With no weapon handed
    // over, the garage falls back to the equipped one.
    garage = Enter<WeaponScene, ShopDataWeapon>(nullptr);
    ASSERT_NE(garage, nullptr);
    EXPECT_EQ(garage->selectIndex(), shop->selectedWeapon()->index);
}

TEST_F(WeaponSceneTest, MeleeSpinsOnWeaponRootGunsFlashOnGunRootAndOneModelStays) {
    ASSERT_TRUE(ReachHome());
    ShopDataWeapon* melee = FirstOfType(WeaponType::stick);
    ShopDataWeapon* gun = FirstOfType(WeaponType::gun);
    ASSERT_TRUE(melee && gun);
    WeaponScene* garage = Enter<WeaponScene>(melee);
    ASSERT_NE(garage, nullptr);
    engine::Node* weaponRoot = GarageNode("WeaponRoot");
    engine::Node* gunRoot = GarageNode("GunRoot");

    // A second melee row is needed because the garage already shows the first, and choosing the
    // same index again builds no new model.
    ShopDataWeapon* other = FirstOfType(WeaponType::stick, melee->index);
    ASSERT_NE(other, nullptr);
    garage->SetSelectIndex(other->index);
    engine::Node* model = Model();
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(model->parent(), weaponRoot);
    // No frame has run since the selection, so the scale is still exactly zero.
    EXPECT_EQ(model->transform().localScale().x, 0.f) << "grows in from nothing";
    Seconds(0.15);
    EXPECT_GT(model->transform().localScale().x, 0.3f);
    Seconds(0.35);
    EXPECT_NEAR(model->transform().localScale().x, 1.f, 1e-4f);
    // Taken half a second after the selection, when growing is over, so only the spin is measured
    // from here.
    const float z0 = model->transform().localEulerAngles().z;
    Seconds(0.75);  // a quarter of the 3 s turn
    // Euler angles wrap, so the difference may be negative; adding 720 keeps the remainder
    // positive. From 300 to 30 degrees it is -270 + 720 = 450, which leaves 90.
    const float turned = std::fmod(model->transform().localEulerAngles().z - z0 + 720.f, 360.f);
    EXPECT_NEAR(turned, 90.f, 3.f);
    // The blade's ribbon is for the swing in a race: on the turntable it lays nothing.
    auto* trail = ZPUtils::FindComponent<MeleeWeaponTrail>(model, "trail");
    ASSERT_NE(trail, nullptr) << "the melee model has its trail";
    EXPECT_TRUE(trail->_points.empty()) << "the trail swept round with the spin";

    // Both roots bob from where the layout puts them to 0.15 above and back, every 6 s.
    for (engine::Node* root : {weaponRoot, gunRoot}) {
        float low = 1e9f, high = -1e9f;
        // Slightly longer than one 6 s bob, so both the lowest and the highest point are met
        // whatever the phase at the start.
        for (int i = 0; i < int(6.2 / testsupport::kFrame); ++i) {
            Frames(1);
            low = std::min(low, root->transform().localPosition().y);
            high = std::max(high, root->transform().localPosition().y);
        }
        // The lowest point is the layout height itself, because the bob only goes upward from it.
        EXPECT_NEAR(low, root == weaponRoot ? 1.05f : 0.8f, 2e-3f)
            << root->name() << " where the layout puts it";
        EXPECT_NEAR(high - low, 0.15f, 2e-3f) << root->name();
    }

    garage->SetSelectIndex(gun->index);
    model = Model();
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(model->parent(), gunRoot);
    EXPECT_NE(testsupport::FindNamed(model, "flash"), nullptr) << "the flash over the gun";
    const engine::Vec3 pose = model->transform().localEulerAngles();
    Seconds(1);
    EXPECT_EQ(model->transform().localEulerAngles(), pose) << "guns do not spin";

    // Melee, gun and back, and along the whole list: one model left.
    garage->SetSelectIndex(melee->index);
    // These selections follow each other without a frame between them, so a model that was not
    // cleared away would pile up. The count adds both roots because a leftover could hang on the
    // root of the other type.
    garage->SetSelectIndex(gun->index);
    for (int i = 0; i < garage->count(); ++i)
        garage->SetSelectIndex(i);
    Frames(1);
    EXPECT_EQ(LiveChildren(weaponRoot) + LiveChildren(gunRoot), 1);
}

// Each weapon, whatever its model's own size and grip, is framed over the pedestal: its drawn box centred
// on its root above the pedestal's middle, its longest side the size that fills the view, and a spinning
// blade never dips into the pedestal. A gun's flash runs over the gun's own meshes.
TEST_F(WeaponSceneTest, EveryWeaponIsFramedOverThePedestalAndEveryGunFlashesFromItsMeshes) {
    ASSERT_TRUE(ReachHome());
    WeaponScene* garage = Enter<WeaponScene>(ShopManager::Instance()->weapons.front());
    ASSERT_NE(garage, nullptr);
    engine::Node* pedestal = GarageNode("base");
    ASSERT_NE(pedestal, nullptr);
    auto* stand = pedestal->GetComponent<engine::MeshRenderer>();
    ASSERT_NE(stand, nullptr);
    const engine::Bounds top = stand->bounds();
    // Opened before the loop and checked once after it, so a warning from any weapon's selection
    // fails the test.
    engine::LogCapture log;
    for (ShopDataWeapon* w : ShopManager::Instance()->weapons) {
        SCOPED_TRACE(w->template_->key + " '" + w->template_->modelPath + "'");
        const bool melee = w->template_->type == WeaponType::stick;
        garage->SetSelectIndex(w->index);
        Seconds(0.4);  // grown in
        engine::Node* model = Model();
        ASSERT_NE(model, nullptr);
        // The drawn box in the model's own space.
        std::vector<engine::MeshFilter*> filters;
        model->GetComponentsInChildren<engine::MeshFilter>(filters);
        // The box starts inside out, so the first vertex sets both corners. If no mesh is found it
        // stays that way, and the check that lo.x is below hi.x fails.
        engine::Vec3 lo(1e9f), hi(-1e9f);
        for (engine::MeshFilter* f : filters) {
            if (!f->sharedMesh()) continue;
            for (const engine::Vec3& p : f->sharedMesh()->vertices()) {
                // Each vertex goes from its mesh's node to the world and back into the model's
                // space. Offsets and scales of child nodes count, while the spin angle at this
                // moment does not change the box.
                const engine::Vec3 q =
                    model->transform().InverseTransformPoint(f->node()->transform().TransformPoint(p));
                lo = glm::min(lo, q);
                hi = glm::max(hi, q);
            }
        }
        ASSERT_LT(lo.x, hi.x) << "something draws";
        const engine::Vec3 centre = (lo + hi) * 0.5f;
        const engine::Vec3 size = hi - lo;
        const float longest = std::max(size.x, std::max(size.y, size.z));
        // The model turns about its own origin, so a box off that point would swing round it
        // instead of spinning in place.
        EXPECT_LT(glm::length(centre), 0.02f) << "centred on its root, where it spins";
        EXPECT_NEAR(longest, melee ? 1.5f : 1.8f, 0.02f) << "the size that fills the view";
        const engine::Vec3 at = model->transform().position();
        EXPECT_NEAR(at.x, top.center.x, 0.05f) << "over the pedestal";
        EXPECT_NEAR(at.z, top.center.z, 0.05f) << "over the pedestal";
        // Spinning, a blade reaches half its length all round; a gun lies still.
        const float reach = melee ? longest / 2.f : size.y / 2.f;
        // A melee weapon 1.5 long needs 0.75 free below its centre; a gun needs only half its
        // height.
        EXPECT_GT(at.y - reach, top.max().y) << "clear of the pedestal";
        if (!melee) {
            engine::Node* flash = testsupport::FindNamed(model, "flash");
            ASSERT_NE(flash, nullptr);
            std::vector<engine::ParticleSystem*> systems;
            flash->GetComponentsInChildren<engine::ParticleSystem>(systems, true);
            ASSERT_FALSE(systems.empty());
            for (engine::ParticleSystem* s : systems)
                EXPECT_TRUE(s->shape.mesh && !s->shape.mesh->triangles().empty())
                    << "the flash emits from the gun";
        }
    }
    EXPECT_FALSE(log.Contains(engine::LogLevel::Warning, "has no mesh"));
}

TEST_F(WeaponSceneTest, ARowWithoutAModelShowsThePlaceholder) {
    ASSERT_TRUE(ReachHome());
    ShopDataWeapon* melee = FirstOfType(WeaponType::stick);
    ASSERT_NE(melee, nullptr);
    const std::string path = melee->template_->modelPath;
    melee->template_->modelPath.clear();
    WeaponScene* garage = Enter<WeaponScene>(melee);
    // Put back before the first ASSERT, which would otherwise leave the test with the row still
    // blank.
    melee->template_->modelPath = path;
    ASSERT_NE(garage, nullptr);
    ASSERT_NE(Model(), nullptr);
    // The placeholder goes by this node name, and it still hangs on the root that the row's type
    // calls for.
    EXPECT_EQ(Model()->name(), "shoes");
    EXPECT_EQ(Model()->parent(), GarageNode("WeaponRoot"));
}

TEST_F(WeaponSceneTest, SwipesPast128UnitsStepOnceAndTickEvenAtTheEnds) {
    ASSERT_TRUE(ReachHome());
    ShopManager* shop = ShopManager::Instance();
    const int last = int(shop->weapons.size()) - 1;
    // `units` is the sideways travel of the finger, negative to the left; `to` and `ticks` are the
    // index and the number of medium haptics expected afterwards.
    struct Case {
        const char* name;
        int from;
        float units;
        int to;
        int ticks;
    };
    // Starting from index 2 leaves room for a step either way, which takes a list of at least four
    // weapons.
    const Case cases[] = {
        {"128 units do not step", 2, -128.f, 2, 0},
        {"129 units to the left step to the next", 2, -129.f, 3, 1},
        {"129 units to the right step to the previous", 2, 129.f, 1, 1},
        {"past the last weapon: a tick and no change", last, -200.f, last, 1},
        {"before the first weapon: a tick and no change", 0, 200.f, 0, 1},
    };
    WeaponScene* garage = Enter<WeaponScene>(shop->weapons[2]);
    ASSERT_NE(garage, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case sets its own start, so none depends on where the one before ended. The model
        // and the tick count are noted only after this, which keeps the selection itself out of
        // the comparison.
        garage->SetSelectIndex(c.from);
        engine::Node* shown = Model();
        const int ticks = MediumTicks();
        // The rest of the touch, far beyond the threshold either way, does nothing more.
        if (c.ticks == 0)
            Swipe({c.units}, true, c.units > 0 ? 200.f : 520.f);
        else
            Swipe({c.units, c.units * 2.f, -c.units}, true, c.units > 0 ? 200.f : 520.f);
        EXPECT_EQ(garage->selectIndex(), c.to);
        EXPECT_EQ(MediumTicks() - ticks, c.ticks);
        // Compares node identity: a swipe against either end must keep the very same model, not
        // rebuild an equal one.
        EXPECT_EQ(Model() == shown, c.to == c.from) << "a new model only for a new weapon";
    }
}

TEST_F(WeaponSceneTest, GemsShortHideTheBottomPageAndBuyUpgradePlayAreKept) {
    ASSERT_TRUE(ReachHome());
    ShopManager* shop = ShopManager::Instance();
    ThemeManager::Instance()->playTimes = 40;
    ShopDataWeapon* item = nullptr;
    // There is no break; the last condition keeps the first match, a row not yet owned that is
    // sold for gems and not given by an activity.
    for (ShopDataWeapon* w : shop->weapons)
        if (!w->getted && w->getGemPrice > 0 && !w->activityGet && !item) item = w;
    ASSERT_NE(item, nullptr);
    // The level is stored under the row's id plus "level", while the equipped weapon is stored
    // under its template key.
    const std::string levelKey = item->id + "level";
    const std::string key = item->template_->key;
    // One gem short, so the first tap on GemBuy must open the offer instead of buying. The coins
    // are set high so that the later upgrade does not fail on price.
    GameManager::SetGem(item->getGemPrice - 1);
    GameManager::SetCoin(1000000);
    WeaponScene* garage = Enter<WeaponScene>(item);
    ASSERT_NE(garage, nullptr);
    Frames(2);
    engine::Node* bottom = GarageNode("BottomPage");
    auto* group = bottom->GetComponent<engine::CanvasGroup>();
    testsupport::TapNamed(*engine, bottom, "GemBuy");
    EXPECT_EQ(group->alpha(), 0.f);
    engine::Node* layer = GarageNode("PopupLayer");
    ASSERT_EQ(layer->childCount(), 1u);
    auto* offer = layer->child(0)->GetComponent<GemGetPanel>();
    ASSERT_NE(offer, nullptr);
    EXPECT_EQ(offer->mAdsTag, eAdsTag::reward_gem_getfree);
    Seconds(1);
    testsupport::TapNamed(*engine, layer, "close");
    Frames(1);
    EXPECT_EQ(group->alpha(), 1.f);

    // Exactly the price, so the purchase leaves a balance of 0, which the store is checked for at
    // the end.
    GameManager::SetGem(item->getGemPrice);
    testsupport::TapNamed(*engine, bottom, "GemBuy");
    ASSERT_TRUE(item->getted);
    Frames(2);
    testsupport::TapNamed(*engine, bottom, "CoinUpgrade");
    EXPECT_EQ(item->level, 2);
    EXPECT_EQ(GarageNode("name")->GetComponent<engine::Text>()->text(), item->name());
    engine::Node* effects = GarageNode("upgradeEffectRoot");
    ASSERT_EQ(LiveChildren(effects), 1) << "the level-up effect";
    EXPECT_EQ(effects->child(0)->name(), "levelup");
    // Just past the effect's 2 s life, so it has had time to go.
    Seconds(2.1);
    EXPECT_EQ(LiveChildren(effects), 0) << "gone after 2 s";
    Frames(2);
    testsupport::TapNamed(*engine, bottom, "Play");
    ASSERT_TRUE(Pump([&] { return InGameScene(); }));
    EXPECT_EQ(shop->selectedWeapon(), item);

    const int today = GameManager::nowDay();
    auto store = ReopenStore();
    EXPECT_EQ(store->GetString("selected_weapon_key", ""), key);
    EXPECT_EQ(store->GetInt("weaponscene_lastenterdays", 0), today);
    EXPECT_EQ(store->GetInt(levelKey, 0), 2);
    // The fallback is -1 because 0 is the expected balance; with 0 as fallback a missing entry
    // would pass unnoticed.
    EXPECT_EQ(store->GetInt("gem", -1), 0);
}

}  // namespace
}  // namespace garagetest
