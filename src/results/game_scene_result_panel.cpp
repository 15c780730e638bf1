#include "results/game_scene_result_panel.h"

#include "engine/core/node.h"
#include "ui/panel_stand_in.h"

GameSceneResultPanel* GameSceneResultPanel::Build(engine::Node* parent, float gameTime, int continueTimes,
                                                  int gemCount, int rank, int defeatPlayerCount,
                                                  Callback callback) {
    (void)gameTime, (void)continueTimes, (void)gemCount, (void)rank, (void)defeatPlayerCount;
    panel_stand_in::Log("GameSceneResultPanel", "nothing paid");
    engine::Node* node = panel_stand_in::MakeNode("GameSceneResultPanel", parent);
    auto* panel = node ? node->AddComponent<GameSceneResultPanel>() : nullptr;
    if (callback) callback(panel);
    return panel;
}
