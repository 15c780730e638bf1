// GameScene: opening the revive offers and what their two answers do to the race.
#include <string>

#include "data/state/game_manager.h"
#include "data/state/report_sources.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/node.h"
#include "engine/core/object.h"
#include "race/game_scene.h"
#include "race/game_scene_newyear_continue_panel.h"
#include "results/game_scene_continue_panel.h"
#include "world/boss.h"
#include "world/game_world_map.h"
#include "world/motorcycle_host.h"

namespace {

engine::Node* PopupLayerOf(const GameScene& scene) {
    engine::Node* layer = scene.FindNode("PopupLayer");
    if (!layer) LOG_ERROR("race") << "GameScene: no \"PopupLayer\" for the revive offer";
    return layer;
}

}  // namespace

float GameScene::RaceDuration() const {
    return static_cast<float>(engine().time().time()) - mPlayTimeRecord;
}

void GameScene::ReviveHost(const std::string& behavior) {
    // The dead racer's node stays until a revive; the new one starts where it fell.
    if (mDeadHost) {
        const engine::Vec3 at = mDeadHost->transform().position();
        engine().Destroy(mDeadHost);
        mDeadHost = nullptr;
        mHost = CreateHost(at.x, at.y, at.z);
        if (mHost) mHost->Play();
    }
    RegistScreenEvent();
    mGamePause = true;
    mContinue = true;
    ++mContinueTimes;
    if (sceneMode == SceneMode::newyear)
        GameManager::Track("gt_newyear_revive", "newyear_lev", GameManager::newyearLotteryTimes());
    else
        GameManager::Track("gt_revive",
                           {{"play_type", report_sources::CurrentLevelTypeName()}, {"method", behavior}});
}

void GameScene::OnShowContinuePanel() {
    engine::Weak<GameScene> self(this);
    GameSceneContinuePanel::Create(
        PopupLayerOf(*this), GameManager::GetDefeatPlayerRewards(mDefeatPlayerCount), mDeathType == "AI",
        [self](const std::string& behavior) {
            if (GameScene* scene = self.get()) scene->ReviveHost(behavior);
        },
        [self](const std::string& behavior) {
            GameScene* scene = self.get();
            if (!scene) return;
            GameWorldMap* worldMap = scene->map();
            GameManager::TrackEndPlay(GameManager::EndPlayType::fail, scene->RaceDuration(),
                                      scene->mDefeatPlayerCount, worldMap ? worldMap->gameProgress : 0.f,
                                      scene->mDeathRank, scene->mDeathType, scene->mContinueTimes, behavior, 0,
                                      0, 0);
        });
}

void GameScene::OnShowNewyearContinuePanel() {
    engine::Weak<GameScene> self(this);
    GameSceneNewyearContinuePanel::Create(
        PopupLayerOf(*this),
        [self](const std::string& behavior) {
            if (GameScene* scene = self.get()) scene->ReviveHost(behavior);
        },
        [self](const std::string& behavior) {
            GameScene* scene = self.get();
            if (!scene) return;
            const Boss* boss = scene->mBoss;
            const int maxHP = boss && boss->template_ ? boss->template_->maxHP : 0;
            const float bossLeft = maxHP > 0 ? float(boss->HP) / float(maxHP) : 0.f;
            GameManager::TrackNewyearEndPlay(false, scene->RaceDuration(), bossLeft, scene->mContinueTimes,
                                             behavior);
        });
}
