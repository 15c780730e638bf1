#include "results/game_scene_gem_result_panel.h"

#include "engine/core/node.h"
#include "ui/panel_stand_in.h"

GameSceneGemResultPanel* GameSceneGemResultPanel::Build(engine::Node* parent, LevelTemplate* level,
                                                        int continueTimes, float gameTime, int gemCount,
                                                        Callback callback) {
    (void)level, (void)continueTimes, (void)gameTime, (void)gemCount;
    panel_stand_in::Log("GameSceneGemResultPanel", "nothing paid");
    engine::Node* node = panel_stand_in::MakeNode("GameSceneGemResultPanel", parent);
    auto* panel = node ? node->AddComponent<GameSceneGemResultPanel>() : nullptr;
    if (callback) callback(panel);
    return panel;
}
