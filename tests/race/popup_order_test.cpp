// What a race's popups lie over: the race's HUD widgets on the root canvas draw before every popup the
// race opens, so no badge sits on a popup's text or icons. Read from the node tree in draw order.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "data/state/theme_manager.h"
#include "data/tables/level_template.h"
#include "engine/core/node.h"
#include "engine/ui/canvas.h"
#include "features/pause_panel.h"
#include "race/game_scene.h"
#include "race/urgent_task_panel.h"
#include "results/game_scene_continue_panel.h"
#include "support/race_scene_fixture.h"
#include "ui/zp_utils.h"

namespace racetest {
namespace {

class PopupOrder : public PanelSceneTest {
protected:
    // Every node under the root canvas, parents before children, in the order the UI draws them.
    static void Walk(engine::Node* n, std::vector<engine::Node*>& out) {
        out.push_back(n);
        for (size_t i = 0; i < n->childCount(); ++i)
            Walk(n->child(i), out);
    }
    static std::vector<engine::Node*> DrawOrder() {
        std::vector<engine::Node*> out;
        if (engine::Canvas* canvas = ZPUtils::RootCanvas()) Walk(canvas->node(), out);
        return out;
    }
    static size_t IndexOf(const std::vector<engine::Node*>& order, engine::Node* n) {
        for (size_t i = 0; i < order.size(); ++i)
            if (order[i] == n) return i;
        return order.size();
    }
    // The last node drawn of n's subtree.
    static size_t LastOf(const std::vector<engine::Node*>& order, engine::Node* n) {
        std::vector<engine::Node*> sub;
        Walk(n, sub);
        size_t last = 0;
        for (engine::Node* s : sub)
            last = std::max(last, IndexOf(order, s));
        return last;
    }
};

TEST_F(PopupOrder, TheUrgentMissionLiesUnderThePauseAndTheReviveOffer) {
    ASSERT_NE(Reach("en_gp"), nullptr);
    struct Case {
        const char* name;
        std::function<void(GameScene*)> open;
        std::function<engine::Node*()> popup;
    };
    const Case cases[] = {
        {"pause", [](GameScene* s) { s->OnClickPause(); },
         [this] {
             auto* p = Opened<PausePanel>();
             return p ? p->node() : nullptr;
         }},
        {"revive", [](GameScene* s) { s->OnShowContinuePanel(); },
         [this] {
             auto* p = Opened<GameSceneContinuePanel>();
             return p ? p->node() : nullptr;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The third level has an urgent mission.
        ThemeManager* themes = ThemeManager::Instance();
        themes->playTimes = 2;
        themes->RefreshData();
        GameScene* scene = EnterMode(GameScene::SceneMode::normal);
        ASSERT_NE(scene, nullptr);
        ASSERT_FALSE(scene->mCurrentLevel->urgentTaskList.empty());
        Tap(CenterOf(scene->FindNode("FullScreenEvent")));
        UrgentTaskPanel* mission = scene->mUrgentTaskPanel;
        ASSERT_NE(mission, nullptr);
        Unscaled(4.0);  // the banner gone, the thumbnail up
        c.open(scene);
        Unscaled(0.6);
        engine::Node* popup = c.popup();
        ASSERT_NE(popup, nullptr);
        const auto order = DrawOrder();
        EXPECT_LT(LastOf(order, mission->node()), IndexOf(order, popup))
            << "the mission draws over the popup";
    }
}

}  // namespace
}  // namespace racetest
