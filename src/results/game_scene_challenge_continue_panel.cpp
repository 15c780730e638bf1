#include "results/game_scene_challenge_continue_panel.h"

#include "data/state/challenge_manager.h"
#include "race/game_scene.h"
#include "ui/panel_stand_in.h"

GameSceneChallengeContinuePanel* GameSceneChallengeContinuePanel::Build(engine::Node* parent,
                                                                        Callback continueCallback,
                                                                        TrackCallback trackCallback) {
    (void)parent, (void)continueCallback;
    panel_stand_in::Log("GameSceneChallengeContinuePanel", "no revive; the challenge stops");
    if (ChallengeManager* challenge = ChallengeManager::instance()) challenge->Stop();
    if (trackCallback) trackCallback("nothanks");
    GameScene::Enter(GameScene::SceneMode::normal);
    return nullptr;
}
