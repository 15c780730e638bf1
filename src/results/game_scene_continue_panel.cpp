#include "results/game_scene_continue_panel.h"

#include "race/game_scene.h"
#include "ui/panel_stand_in.h"

GameSceneContinuePanel* GameSceneContinuePanel::Build(engine::Node* parent, int coinRewardCount, bool beSlain,
                                                      BehaviorCallback continueCallback,
                                                      BehaviorCallback trackCallback) {
    (void)parent, (void)coinRewardCount, (void)beSlain, (void)continueCallback;
    panel_stand_in::Log("GameSceneContinuePanel", "no revive; back to a normal race");
    if (trackCallback) trackCallback("nothanks");
    GameScene::Enter(GameScene::SceneMode::normal);
    return nullptr;
}

void GameSceneContinuePanel::Init(int coinRewardCount, bool beSlain, BehaviorCallback continueCallback,
                                  BehaviorCallback trackCallback) {
    (void)coinRewardCount, (void)beSlain;
    onContinue = std::move(continueCallback);
    onTrack = std::move(trackCallback);
}
