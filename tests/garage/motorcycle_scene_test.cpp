// The motorcycle garage entered from the home page and from the trial offer, browsed by its arrows
// and by swipes, buying, upgrading and choosing through its item panel, and what of it a new run reads
// back from the store.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "data/state/game_manager.h"
#include "data/state/shop_data_motorcycle.h"
#include "data/state/shop_manager.h"
#include "data/state/theme_manager.h"
#include "engine/core/engine.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/wheel_collider.h"
#include "engine/services/key_value_store.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/text.h"
#include "garage/garage_scene_fixture.h"
#include "garage/gem_get_panel.h"
#include "garage/shop_motor_item_attribute_panel.h"
#include "support/ui_tap.h"
#include "world/preview_motorcycle.h"

namespace garagetest {
namespace {

// Drives the vehicle garage through taps, swipes and keys, and reads the outcome from the
// controller, the shop and the store. A swipe shows as the local z of "MotorRoot", the node the
// preview hangs under. RootZ may be called only while the garage is the active scene, since Root
// gives null elsewhere.
class MotorcycleSceneTest : public GarageSceneTest {
protected:
    engine::Node* Root() const { return GarageNode("MotorRoot"); }
    float RootZ() const { return Root()->transform().localPosition().z; }
};

TEST_F(MotorcycleSceneTest, SwipeOffsetIsSoftLimitedAndStepsPastAbout217Units) {
    struct Case {
        float units;
        float offset;
    };
    // The first 50 units move the root by 0.003 each (50 gives 0.15); after that the same distance
    // adds ever less, so 200 units give 0.19655 and not 0.6. The offset passes 0.2 between 216 and
    // 217 units, which fits the swipe test below, where 200 units do not step and 230 do. Left
    // mirrors right.
    const Case cases[] = {{0.f, 0.f},        {50.f, 0.15f},     {-50.f, -0.15f},
                          {150.f, 0.18462f}, {200.f, 0.19655f}, {216.f, 0.19982f},
                          {217.f, 0.20003f}, {230.f, 0.20263f}, {-230.f, -0.20263f}};
    for (const Case& c : cases)
        EXPECT_NEAR(MotorcycleScene::OffsetOfCanvasUnits(c.units), c.offset, 1e-4f) << c.units << " units";
    // Near the limit but never at it, however far the finger goes.
    EXPECT_LT(MotorcycleScene::OffsetOfCanvasUnits(1e6f), MotorcycleScene::kLimit);
    EXPECT_GT(MotorcycleScene::OffsetOfCanvasUnits(1e6f), 0.299f);
}

TEST_F(MotorcycleSceneTest, TheHomeButtonPreselectsWhatCanBeBoughtAndThePresetIsTakenOnce) {
    ASSERT_TRUE(ReachHome());
    ShopManager* shop = ShopManager::Instance();
    ThemeManager::Instance()->playTimes = 40;
    GameManager::SetGem(100000);
    ShopDataMotorcycle* buyable = shop->purchasableMotorcycle();
    ASSERT_NE(buyable, nullptr);
    // The two must differ, or a garage that ignored the preset and showed the equipped vehicle
    // would pass as well.
    ASSERT_NE(buyable, shop->selectedMotorcycle());

    HomeButtonSwitch<MotorcycleScene>();
    MotorcycleScene* garage = AwaitGarage<MotorcycleScene>();
    ASSERT_NE(garage, nullptr);
    EXPECT_EQ(garage->selectIndex(), buyable->index);
    EXPECT_EQ(MotorcycleScene::selected, nullptr) << "the preset is taken once";
    EXPECT_EQ(MotorcycleScene::lastEnterDays(), GameManager::nowDay());
    EXPECT_EQ(garage->itemPanel()->shopData(), buyable);
    EXPECT_EQ(GarageNode("name")->GetComponent<engine::Text>()->text(), buyable->name());

    // Back to the home page, then in again with nothing preset: the equipped vehicle.
    TapGarage("goback");
    // The next switch has to wait for this one to end, because a running switch takes no second
    // target.
    ASSERT_TRUE(Pump([&] { return InGameScene(); }));
    // The item type is spelled out because it cannot be deduced from nullptr.
    garage = Enter<MotorcycleScene, ShopDataMotorcycle>(nullptr);
    ASSERT_NE(garage, nullptr);
    EXPECT_EQ(garage->selectIndex(), shop->selectedMotorcycle()->index);
    EXPECT_EQ(garage->itemPanel()->shopData(), shop->selectedMotorcycle());
}

TEST_F(MotorcycleSceneTest, TheArrowsStopAtBothEnds) {
    ASSERT_TRUE(ReachHome());
    ShopManager* shop = ShopManager::Instance();
    const int last = int(shop->motorcycles.size()) - 1;
    MotorcycleScene* garage = Enter<MotorcycleScene>(shop->motorcycles.front());
    ASSERT_NE(garage, nullptr);
    EXPECT_FALSE(GarageNode("leftArrow")->activeSelf());
    EXPECT_TRUE(GarageNode("rightArrow")->activeSelf());
    // The hidden arrow cannot be tapped, so the handler is called directly to show that the index
    // is guarded there too, not just by hiding the arrow.
    garage->OnClickLeft();
    EXPECT_EQ(garage->selectIndex(), 0);
    for (int i = 1; i <= last; ++i) {
        TapGarage("rightArrow");
        EXPECT_EQ(garage->selectIndex(), i);
        EXPECT_EQ(garage->itemPanel()->shopData(), shop->motorcycles[size_t(i)]);
        EXPECT_TRUE(GarageNode("leftArrow")->activeSelf());
    }
    EXPECT_FALSE(GarageNode("rightArrow")->activeSelf());
    garage->OnClickRight();
    EXPECT_EQ(garage->selectIndex(), last);
    // An index outside the list is ignored, not clamped: clamping would turn the -1 that follows
    // into 0, and the check expects the last index still.
    garage->SetSelectIndex(last + 1);
    garage->SetSelectIndex(-1);
    EXPECT_EQ(garage->selectIndex(), last);
    TapGarage("leftArrow");
    EXPECT_EQ(garage->selectIndex(), last - 1);
    // Browsing the whole list leaves one preview, and it is inert: nothing of its physics is left.
    Frames(1);
    EXPECT_EQ(LiveChildren(Root()), 1);
    engine::Node* preview = garage->preview()->node();
    std::vector<engine::Collider*> colliders;
    preview->GetComponentsInChildren<engine::Collider>(colliders, true);
    std::vector<engine::WheelCollider*> wheels;
    preview->GetComponentsInChildren<engine::WheelCollider>(wheels, true);
    EXPECT_TRUE(colliders.empty());
    EXPECT_TRUE(wheels.empty());
    EXPECT_EQ(preview->GetComponent<engine::Rigidbody>(), nullptr);
    // Dropped in and bounced to rest, it stays where it landed.
    Seconds(3);
    EXPECT_NEAR(preview->transform().localPosition().y, 0.f, 1e-4f);
}

TEST_F(MotorcycleSceneTest, SwipesStepOncePerTouchAndSpringBackShortOfAStep) {
    ASSERT_TRUE(ReachHome());
    ShopManager* shop = ShopManager::Instance();
    const int last = int(shop->motorcycles.size()) - 1;
    struct Case {
        const char* name;
        int from;
        float units;  // to the right is positive
        int to;
        int ticks;
    };
    // Each case sets its own starting index, so none depends on where the one before it ended. The
    // two end-of-list cases swipe 230 units, enough for a step elsewhere, and so show that the end
    // of the list is what stops them.
    const Case cases[] = {
        {"200 units to the left moves but does not step", 2, -200.f, 2, 0},
        {"230 units to the left steps to the next", 2, -230.f, 3, 1},
        {"230 units to the right steps to the previous", 2, 230.f, 1, 1},
        {"to the right on the first vehicle never steps", 0, 230.f, 0, 0},
        {"to the left on the last vehicle never steps", last, -230.f, last, 0},
    };
    MotorcycleScene* garage = Enter<MotorcycleScene>(shop->motorcycles[2]);
    ASSERT_NE(garage, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        garage->SetSelectIndex(c.from);
        // The haptics list only grows over the test, so each case counts from where it stands now.
        const int ticks = MediumTicks();
        // The finger stays down, since a release would start the spring-back before the root's
        // offset could be read.
        Swipe({c.units}, false);
        EXPECT_EQ(garage->selectIndex(), c.to);
        EXPECT_EQ(MediumTicks() - ticks, c.ticks);
        if (c.ticks == 0) {
            // The preview follows the finger, softly limited.
            EXPECT_NEAR(RootZ(), MotorcycleScene::OffsetOfCanvasUnits(c.units), 2e-3f);
            EXPECT_LT(std::fabs(RootZ()), MotorcycleScene::kLimit);
        } else {
            // A step puts the root back, and the rest of the touch moves nothing.
            EXPECT_EQ(RootZ(), 0.f);
            // No release came in between, so this is still the same touch. For the case of -230 it
            // goes to -345 and then to +230 units, past the step distance both ways, and neither
            // the index nor the tick count may change.
            Swipe({c.units * 1.5f, -c.units}, false, 360.f + c.units);
        }
        EXPECT_EQ(garage->selectIndex(), c.to) << "one step per touch";
        EXPECT_EQ(MediumTicks() - ticks, c.ticks) << "one tick per touch";
        auto* input = engine::Input::Of(*engine);
        // Released where the pointer already is, so the lift itself adds no movement.
        input->InjectMouseButton(engine::PointerButton::Left, false, input->mousePosition());
        Frames(1);
        if (c.ticks == 0) {
            EXPECT_NE(RootZ(), 0.f) << "the spring-back takes 0.3 s";
            Seconds(0.35);
        }
        EXPECT_NEAR(RootZ(), 0.f, 1e-5f) << "back at rest after the release";
    }
}

TEST_F(MotorcycleSceneTest, ASingleVehicleHidesBothArrowsAndNeverSteps) {
    ASSERT_TRUE(ReachHome());
    ShopManager* shop = ShopManager::Instance();
    // The list as the garage counts it when it opens.
    std::vector<ShopDataMotorcycle*> all = shop->motorcycles;
    // The list holds plain pointers, so shortening it frees no vehicle and the copy can restore it
    // whole. It is put back before the first assertion, as a failed one returns at once and would
    // leave the shop with a single vehicle.
    shop->motorcycles.resize(1);
    MotorcycleScene* garage = Enter<MotorcycleScene, ShopDataMotorcycle>(nullptr);
    shop->motorcycles = all;
    ASSERT_NE(garage, nullptr);
    EXPECT_EQ(garage->count(), 1);
    EXPECT_FALSE(GarageNode("leftArrow")->activeSelf());
    EXPECT_FALSE(GarageNode("rightArrow")->activeSelf());
    // 300 units is past the step distance, and the shop's list is full again by now. Only the
    // count of 1 taken on opening keeps the garage from stepping.
    Swipe({-300.f});
    Swipe({300.f});
    EXPECT_EQ(garage->selectIndex(), 0);
    EXPECT_EQ(MediumTicks(), 0);
}

TEST_F(MotorcycleSceneTest, GemsShortOpenTheOfferWithTheBottomPageHiddenUntilItCloses) {
    ASSERT_TRUE(ReachHome());
    ShopManager* shop = ShopManager::Instance();
    ThemeManager::Instance()->playTimes = 40;
    ShopDataMotorcycle* item = nullptr;
    // With no break the last match wins. An event vehicle or one without a gem price is left out,
    // as the test needs one that gems can buy.
    for (ShopDataMotorcycle* m : shop->motorcycles)
        if (!m->getted && m->getGemPrice > 0 && !m->activityGet) item = m;
    ASSERT_NE(item, nullptr);
    // One gem short is the tightest case: the purchase must be refused and the offer opened
    // instead.
    GameManager::SetGem(item->getGemPrice - 1);
    MotorcycleScene* garage = Enter<MotorcycleScene>(item);
    ASSERT_NE(garage, nullptr);
    Frames(2);
    auto* bottom = GarageNode("BottomPage")->GetComponent<engine::CanvasGroup>();
    ASSERT_NE(bottom, nullptr);
    testsupport::TapNamed(*engine, GarageNode("BottomPage"), "GemBuy");
    EXPECT_EQ(bottom->alpha(), 0.f);
    engine::Node* layer = GarageNode("PopupLayer");
    ASSERT_EQ(layer->childCount(), 1u);
    ASSERT_NE(layer->child(0)->GetComponent<GemGetPanel>(), nullptr);
    EXPECT_FALSE(item->getted);
    Seconds(1);  // the popup's entrance
    testsupport::TapNamed(*engine, layer, "close");
    Frames(1);
    EXPECT_EQ(bottom->alpha(), 1.f);
    // Nodes still on their way out are not counted, so the check does not depend on the frame in
    // which the closed popup is finally removed.
    EXPECT_EQ(LiveChildren(layer), 0);
}

TEST_F(MotorcycleSceneTest, BuyUpgradeAndPlayAreKeptByTheStore) {
    ASSERT_TRUE(ReachHome());
    ShopManager* shop = ShopManager::Instance();
    ThemeManager::Instance()->playTimes = 40;
    ShopDataMotorcycle* item = nullptr;
    for (ShopDataMotorcycle* m : shop->motorcycles)
        if (!m->getted && m->getGemPrice > 0 && !m->activityGet && !item) item = m;
    ASSERT_NE(item, nullptr);
    // Copied now because the item is freed with the shop when the store is reopened below, and the
    // key is still needed then.
    const std::string levelKey = item->id + "level";
    // The 7 left over prove that exactly the price was taken: a price of 300 would start from 307.
    // A balance that was cleared or never charged would not end at 7.
    GameManager::SetGem(item->getGemPrice + 7);
    GameManager::SetCoin(1000000);
    MotorcycleScene* garage = Enter<MotorcycleScene>(item);
    ASSERT_NE(garage, nullptr);
    Frames(2);
    engine::Node* bottom = GarageNode("BottomPage");
    testsupport::TapNamed(*engine, bottom, "GemBuy");
    EXPECT_TRUE(item->getted);
    EXPECT_EQ(GameManager::gem(), 7);
    // Buying also equips the vehicle, with no tap on Play.
    EXPECT_EQ(shop->selectedMotorcycle(), item);

    Frames(2);  // the panel redraws for an owned vehicle
    testsupport::TapNamed(*engine, bottom, "CoinUpgrade");
    EXPECT_EQ(item->level, 2);
    EXPECT_EQ(GarageNode("name")->GetComponent<engine::Text>()->text(), item->name());
    engine::Node* effect = GarageNode("levelup");
    ASSERT_NE(effect, nullptr) << "the level-up effect";
    Seconds(2.1);
    EXPECT_EQ(GarageNode("levelup"), nullptr) << "gone after 2 s";

    // Another vehicle chosen and Play: the race scene with that vehicle.
    garage->SetSelectIndex(0);
    Frames(2);
    ASSERT_TRUE(shop->motorcycles[0]->getted) << "the starting vehicle";
    testsupport::TapNamed(*engine, bottom, "Play");
    ASSERT_TRUE(Pump([&] { return InGameScene(); }));
    EXPECT_EQ(shop->selectedMotorcycle(), shop->motorcycles[0]);

    // The day and the chosen key are read while the run is alive, for ReopenStore ends it and the
    // shop's items with it.
    const int today = GameManager::nowDay();
    const std::string chosen = shop->motorcycles[0]->template_->key;
    auto store = ReopenStore();
    EXPECT_EQ(store->GetString("selected_motorcycle_key", ""), chosen);
    EXPECT_EQ(store->GetInt("motorcyclescene_lastenterdays", 0), today);
    // The fallback of -1 tells a missing entry from a stored balance, which could be 0.
    EXPECT_EQ(store->GetInt("gem", -1), 7);
    EXPECT_EQ(store->GetInt(levelKey, 0), 2);
}

// A press while the switch into the garage still runs is refused twice over: the garage reads no back
// key during a switch, and the switch takes no second target (its own test is in tests/app). So the
// first half fails only when both give way; with either alone the press still changes nothing.
TEST_F(MotorcycleSceneTest, TheBackKeyIsIgnoredWhileTheSwitchRunsAndLeavesAfter) {
    ASSERT_TRUE(ReachHome());
    LoadingScene::GotoScene(MotorcycleScene::kSceneName, "LoadingScene");
    // Waits only until the controller exists, not until the switch is over as AwaitGarage does, so
    // that the key press lands in between. The assertion after it makes sure that the moment was
    // caught.
    ASSERT_TRUE(Pump([&] { return Live<MotorcycleScene>() != nullptr; }));
    ASSERT_TRUE(LoadingScene::Loading) << "the loading scene still uncovers the garage";
    PressAndRelease(engine::Key::Escape);
    EXPECT_EQ(LoadingScene::NextScene, MotorcycleScene::kSceneName) << "the press became the next target";
    ASSERT_TRUE(Pump([&] { return !LoadingScene::Loading; }));
    EXPECT_EQ(ActiveScene(), MotorcycleScene::kSceneName);
    EXPECT_EQ(LoadingScene::NextScene, MotorcycleScene::kSceneName);
    // Nor is the press kept for after the switch.
    Frames(3);
    EXPECT_FALSE(LoadingScene::Loading);
    EXPECT_EQ(ActiveScene(), MotorcycleScene::kSceneName);
    PressAndRelease(engine::Key::Escape);
    // The target is set as soon as the key is handled, before the race scene is loaded, so it can
    // be checked ahead of the wait.
    EXPECT_EQ(LoadingScene::NextScene, GameScene::kSceneName);
    ASSERT_TRUE(Pump([&] { return InGameScene(); }));
}

}  // namespace
}  // namespace garagetest
