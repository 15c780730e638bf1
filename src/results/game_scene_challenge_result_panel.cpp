#include "results/game_scene_challenge_result_panel.h"

#include "data/state/challenge_manager.h"
#include "race/game_scene.h"
#include "ui/panel_stand_in.h"

GameSceneChallengeResultPanel* GameSceneChallengeResultPanel::Build(engine::Node* parent) {
    (void)parent;
    panel_stand_in::Log("GameSceneChallengeResultPanel", "the level completed, nothing shown");
    ChallengeManager* challenge = ChallengeManager::instance();
    if (challenge) challenge->Complete();
    GameScene::Enter(challenge && challenge->isChallenging() ? GameScene::SceneMode::challenge
                                                             : GameScene::SceneMode::normal);
    return nullptr;
}
