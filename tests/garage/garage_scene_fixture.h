#pragma once
// The garages as the player reaches them: the game started on the start-up road to the home page, then
// switched into a garage the way its callers do (the home page's garage buttons, the trial offer's
// "get"), and driven through the engine's UI input: taps on named nodes and finger drags across the
// swipe surface, measured in canvas units.
#include <gtest/gtest.h>

#include <string>

#include "app/loading_scene.h"
#include "data/state/game_manager.h"
#include "data/state/shop_data_motorcycle.h"
#include "data/state/shop_data_weapon.h"
#include "data/state/shop_manager.h"
#include "engine/core/node.h"
#include "engine/core/scene.h"
#include "garage/motorcycle_scene.h"
#include "garage/weapon_scene.h"
#include "support/race_scene_fixture.h"
#include "support/ui_tap.h"

namespace garagetest {

class GarageSceneTest : public racetest::PanelSceneTest {
protected:
    // The home page, with the guides done (their finger hints have tests of their own).
    bool ReachHome() {
        if (!Reach("en_gp")) return false;
        GameManager::SetGuideFirstUse(false);
        GameManager::SetGuideFirstBuy(false);
        return true;
    }

    // The scene switch of the home page's garage buttons: a first visit of the day drops the last
    // preselection, and none left becomes what the player can buy now.
    template <class Scene>
    void HomeButtonSwitch() {
        ShopManager* shop = ShopManager::Instance();
        if (Scene::lastEnterDays() != GameManager::nowDay()) Scene::selected = nullptr;
        if constexpr (std::is_same_v<Scene, MotorcycleScene>) {
            if (!Scene::selected) Scene::selected = shop->purchasableMotorcycle();
        } else {
            if (!Scene::selected) Scene::selected = shop->purchasableWeapon();
        }
        LoadingScene::GotoScene(Scene::kSceneName, "LoadingScene");
    }

    // The garage's controller once the switch into it has finished; none when it never comes.
    template <class Scene>
    Scene* AwaitGarage() {
        if (!Pump([&] { return ActiveScene() == Scene::kSceneName && !LoadingScene::Loading; }))
            return nullptr;
        return Live<Scene>();
    }
    template <class Scene>
    Scene* Live() const {
        engine::Scene* scene = engine->scenes().activeScene();
        for (size_t i = 0; scene && i < scene->rootCount(); ++i)
            if (auto* c = scene->root(i)->GetComponent<Scene>()) return c;
        return nullptr;
    }
    // Into the garage with the item to show first (none: the caller leaves none).
    template <class Scene, class Item>
    Scene* Enter(Item* preset) {
        Scene::selected = preset;
        LoadingScene::GotoScene(Scene::kSceneName, "LoadingScene");
        return AwaitGarage<Scene>();
    }

    GarageScene* garage() const {
        if (auto* m = Live<MotorcycleScene>()) return m;
        return Live<WeaponScene>();
    }
    engine::Node* GarageNode(const std::string& name) const {
        GarageScene* g = garage();
        return g ? g->FindNode(name) : nullptr;
    }
    void TapGarage(const std::string& name) {
        engine::Node* n = GarageNode(name);
        ASSERT_NE(n, nullptr) << name;
        ASSERT_TRUE(n->activeInHierarchy()) << name << " is hidden";
        testsupport::TapNode(*engine, n);
    }
    // A finger pressed at (x, y) in screen pixels and moved horizontally by each offset in turn (canvas
    // units from the press), one frame each, then lifted unless told otherwise.
    void Swipe(std::initializer_list<float> offsets, bool lift = true, float x = 360.f, float y = 860.f) {
        auto* input = engine::Input::Of(*engine);
        const float perPixel = CanvasWidth() / float(input->screenWidth());
        const engine::Vec2 from(x, y);
        input->InjectMouseMove(from);
        input->InjectMouseButton(engine::PointerButton::Left, true, from);
        Frames(1);
        engine::Vec2 at = from;
        for (float units : offsets) {
            // In small moves, as a finger goes, so each threshold is met on the way.
            const engine::Vec2 to(x + units / perPixel, y);
            for (int i = 1; i <= 4; ++i) {
                input->InjectMouseMove(at + (to - at) * (float(i) / 4.f));
                Frames(1);
            }
            at = to;
        }
        if (lift) {
            input->InjectMouseButton(engine::PointerButton::Left, false, at);
            Frames(1);
        }
    }
    float CanvasWidth() const {
        engine::Node* canvas = GarageNode("Canvas");
        engine::UiSystem::Of(*engine)->UpdateLayout();
        return canvas->GetComponent<engine::RectTransform>()->rect().width;
    }
    int MediumTicks() const {
        int n = 0;
        for (auto t : app->haptics)
            n += t == ZPApplication::TapticImpactType::Medium;
        return n;
    }
    // Models under a root (the ones not on their way out at the end of the frame).
    static int LiveChildren(engine::Node* root) {
        int n = 0;
        for (size_t i = 0; root && i < root->childCount(); ++i)
            n += !root->child(i)->isBeingDestroyed();
        return n;
    }
};

}  // namespace garagetest
