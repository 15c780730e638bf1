#include "race/game_scene_newyear_continue_panel.h"

#include "race/game_scene.h"
#include "ui/panel_stand_in.h"

void GameSceneNewyearContinuePanel::Build(engine::Node* parent, BehaviorCallback continueCallback,
                                          BehaviorCallback trackCallback) {
    (void)parent, (void)continueCallback;
    panel_stand_in::Log("GameSceneNewyearContinuePanel", "no revive; back to a normal race");
    if (trackCallback) trackCallback("nothanks");
    GameScene::Enter(GameScene::SceneMode::normal);
}
