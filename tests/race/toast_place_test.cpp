// Where the toast line sits: the callers' height lies over the race's top bars, so the race scene hangs
// it in the first rows clear of its HUD as shown, at the start line and in the race; a scene with no
// place of its own keeps the callers' height.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "app/loading_scene.h"
#include "engine/core/node.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_system.h"
#include "garage/motorcycle_scene.h"
#include "support/race_scene_fixture.h"
#include "ui/tips.h"
#include "ui/zp_utils.h"

namespace racetest {
namespace {

class ToastPlace : public PanelSceneTest {
protected:
    // The live toast; none when none is up.
    static Tips* Up() {
        Tips* tips = Tips::sLastTips.get();
        return tips && !tips->isBeingDestroyed() ? tips : nullptr;
    }
    static engine::Rect BoxOf(engine::Node* n) { return testsupport::ScreenRect(n); }
    static bool Meet(const engine::Rect& a, const engine::Rect& b) {
        return a.x < b.xMax() && b.x < a.xMax() && a.y < b.yMax() && b.y < a.yMax();
    }
    static bool Under(const engine::Node* n, const engine::Node* above) {
        for (; n; n = n->parent())
            if (n == above) return true;
        return false;
    }
    // The shown pictures and texts of the canvas but the toast's own, smaller than half the screen.
    std::vector<engine::Graphic*> Pieces(engine::Node* toast) const {
        std::vector<engine::Graphic*> all, out;
        ZPUtils::RootCanvas()->node()->GetComponentsInChildren<engine::Graphic>(all, false);
        for (engine::Graphic* g : all) {
            if (!g->enabled() || g->effectiveAlpha() <= 0.01f || Under(g->node(), toast)) continue;
            if (auto* t = dynamic_cast<engine::Text*>(g); t && t->text().empty()) continue;
            const engine::Rect box = BoxOf(g->node());
            if (box.width > 0.f && box.height > 0.f &&
                box.width * box.height < 0.5f * float(screenWidth * screenHeight))
                out.push_back(g);
        }
        return out;
    }
    // In the race scene: clear of every shown piece, and hanging the gap under one of them or under the
    // top of the screen (no lower than it has to be).
    void ExpectClearAndHanging(Tips* tips) {
        engine::UiSystem::Of(*engine)->UpdateLayout();
        const engine::Rect toast = BoxOf(tips->node());
        const float unit =
            float(screenHeight) /
            ZPUtils::RootCanvas()->node()->GetComponent<engine::RectTransform>()->rect().height;
        bool hangs = std::abs(float(screenHeight) - 16.f * unit - toast.yMax()) < 0.5f;
        for (engine::Graphic* g : Pieces(tips->node())) {
            const engine::Rect box = BoxOf(g->node());
            EXPECT_FALSE(Meet(toast, box)) << "the toast on " << g->node()->name();
            hangs = hangs || std::abs(box.y - 16.f * unit - toast.yMax()) < 0.5f;
        }
        EXPECT_TRUE(hangs) << "the toast's top is not 16 under anything shown";
    }
};

TEST_F(ToastPlace, TheRaceHangsItClearOfItsHudAndASceneWithoutAPlaceKeepsTheCallersHeight) {
    ASSERT_NE(Reach("en_gp"), nullptr);
    GameScene* scene = EnterLevel("1006", GameScene::SceneMode::normal);
    ASSERT_NE(scene, nullptr);
    struct Case {
        const char* name;
        std::function<bool()> go;  // to the moment; false when it cannot be reached
        bool raceScene;
    };
    const std::vector<Case> cases = {
        {"the start line", [] { return true; }, true},
        // The start line's toast still up: asked again, it goes where the race's HUD leaves room.
        {"the race",
         [&] {
             StartRace();
             Unscaled(0.5);
             return scene->mIsGamePlaying;
         },
         true},
        {"the garage",
         [&] {
             LoadingScene::GotoScene(MotorcycleScene::kSceneName, "LoadingScene");
             return Pump(
                 [&] { return ActiveScene() == MotorcycleScene::kSceneName && !LoadingScene::Loading; });
         },
         false},
        {"the race scene again", [&] { return EnterMode(GameScene::SceneMode::normal) != nullptr; }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(c.go());
        Tips* before = Up();
        Toast();
        Tips* tips = Up();
        ASSERT_NE(tips, nullptr);
        if (before) {
            EXPECT_EQ(tips, before) << "one toast line";
        }
        const float y = tips->node()->transform().localPosition().y;
        if (c.raceScene) {
            EXPECT_GT(std::abs(y - 500.f), 1.f);
            ExpectClearAndHanging(tips);
        } else {
            EXPECT_NEAR(y, 500.f, 1e-3f);
        }
    }
}

}  // namespace
}  // namespace racetest
