#include "results/game_scene_lottery_result_panel.h"

#include "race/game_scene.h"
#include "ui/panel_stand_in.h"

GameSceneLotteryResultPanel* GameSceneLotteryResultPanel::Build(engine::Node* parent) {
    (void)parent;
    panel_stand_in::Log("GameSceneLotteryResultPanel", "no lottery; back to a normal race");
    GameScene::Enter(GameScene::SceneMode::normal);
    return nullptr;
}
