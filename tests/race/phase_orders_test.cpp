// Every frame handler of a racing game, the engine's and the game's, at an order of its own within its
// phase: none runs where it does because its service happened to be made first.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "data/state/theme_manager.h"
#include "data/tables/level_template.h"
#include "engine/core/engine.h"
#include "race/game_scene.h"
#include "race/game_scene_bullet_time.h"
#include "support/race_scene_fixture.h"

namespace startuptest {
namespace {

using PhaseOrdersTest = racetest::RaceSceneTest;

std::string Listed(const std::vector<int>& orders) {
    std::string out;
    for (int o : orders)
        out += (out.empty() ? "" : " ") + std::to_string(o);
    return out;
}

TEST_F(PhaseOrdersTest, NoTwoHandlersOfAPhaseShareAnOrderInARaceUnderTheAimMarker) {
    ASSERT_NE(Reach(), nullptr);
    // The treasure level's hang time brings the aim marker, the one game handler among the engine's.
    LevelTemplate* row = LevelTemplate::Tem(std::string("1005"));
    ASSERT_NE(row, nullptr);
    ThemeManager::Instance()->currentLevel = row;
    GameScene* scene = EnterMode(GameScene::SceneMode::normal);
    ASSERT_NE(scene, nullptr);
    StartRace();
    for (int i = 0; i < 1800 && !scene->bulletTime()->gunsight(); ++i)
        Frames(1);
    ASSERT_NE(scene->bulletTime()->gunsight(), nullptr) << "never under the aim marker";
    Frames(10);
    struct Case {
        engine::Phase phase;
        const char* name;
    };
    const Case cases[] = {{engine::Phase::Input, "input"},
                          {engine::Phase::FixedStep, "fixed step"},
                          {engine::Phase::Animate, "animate"},
                          {engine::Phase::Render, "render"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<int> orders = engine->PhaseOrders(c.phase);
        EXPECT_FALSE(orders.empty());
        EXPECT_EQ(std::adjacent_find(orders.begin(), orders.end()), orders.end()) << Listed(orders);
    }
    const std::vector<int> render = engine->PhaseOrders(engine::Phase::Render);
    EXPECT_EQ(std::count(render.begin(), render.end(), engine::PhaseOrder::kUiPlacement), 1)
        << "the aim marker places itself before the UI's layout pass";
}

}  // namespace
}  // namespace startuptest
