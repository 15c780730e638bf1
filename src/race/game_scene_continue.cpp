// GameScene: opening the revive offer and what its two answers do to the race.
#include <string>

#include "data/state/game_manager.h"
#include "data/state/report_sources.h"
#include "engine/core/log.h"
#include "engine/core/object.h"
#include "race/game_scene.h"
#include "race/game_scene_newyear_continue_panel.h"
#include "results/game_scene_continue_panel.h"
#include "world/boss.h"
#include "world/game_world_map.h"

void GameScene::OnShowContinuePanel() {
    engine::Node* layer = FindNode("PopupLayer");
    if (!layer) LOG_ERROR("race") << "GameScene: no \"PopupLayer\" for the revive offer";
    engine::Weak<GameScene> self(this);
    auto revived = [self](const std::string& behavior) {
        GameScene* scene = self.get();
        if (!scene) return;
        scene->mContinue = true;
        ++scene->mContinueTimes;
        if (sceneMode == SceneMode::newyear)
            GameManager::Track("gt_newyear_revive", "newyear_lev", GameManager::newyearLotteryTimes());
        else
            GameManager::Track("gt_revive", {{"play_type", report_sources::CurrentLevelTypeName()},
                                             {"method", behavior}});
    };
    if (sceneMode == SceneMode::newyear) {
        GameSceneNewyearContinuePanel::Create(layer, revived, [self](const std::string& behavior) {
            GameScene* scene = self.get();
            if (!scene) return;
            Boss* boss = scene->mBoss;
            const int maxHP = boss && boss->template_ ? boss->template_->maxHP : 0;
            const float bossLeft = maxHP > 0 ? float(boss->HP) / float(maxHP) : 0.f;
            GameManager::TrackNewyearEndPlay(false, scene->mPlayTimeRecord, bossLeft, scene->mContinueTimes,
                                             behavior);
        });
        return;
    }
    GameSceneContinuePanel::Create(
        layer, GameManager::GetDefeatPlayerRewards(mDefeatPlayerCount), mDeathType == "AI", revived,
        [self](const std::string& behavior) {
            GameScene* scene = self.get();
            if (!scene) return;
            GameWorldMap* worldMap = scene->map();
            GameManager::TrackEndPlay(GameManager::EndPlayType::fail, scene->mPlayTimeRecord,
                                      scene->mDefeatPlayerCount, worldMap ? worldMap->gameProgress : 0.f,
                                      scene->mDeathRank, scene->mDeathType, scene->mContinueTimes, behavior, 0,
                                      0, 0);
        });
}
