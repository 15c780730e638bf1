// GameScene: the revive offer of each mode, what its answers do to the race, and the revive itself.
#include <string>

#include <nlohmann/json.hpp>

#include "data/state/challenge_manager.h"
#include "data/state/game_manager.h"
#include "data/state/report_sources.h"
#include "data/tables/boss_template.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/node.h"
#include "engine/core/object.h"
#include "engine/core/weak_call.h"
#include "race/drag_to_control_panel.h"
#include "race/game_scene.h"
#include "race/game_scene_level_info.h"
#include "race/game_scene_newyear_continue_panel.h"
#include "results/game_scene_challenge_continue_panel.h"
#include "results/game_scene_continue_panel.h"
#include "ui/token_box.h"
#include "world/boss.h"
#include "world/game_world_map.h"
#include "world/motorcycle_host.h"

// Opens the offer with two answers: Revive carries the race on and TrackFailed reports it as lost.
// New-Year races go to their own panel; the challenge offer has a separate entry below.
void GameScene::OnShowContinuePanel() {
    if (sceneMode == SceneMode::newyear) {
        OnShowNewyearContinuePanel();
        return;
    }
    engine::Node* layer = FindNode("PopupLayer");
    if (!layer) LOG_ERROR("race") << "GameScene: no \"PopupLayer\" for the revive offer";
    GameSceneContinuePanel::Create(layer, GameManager::GetDefeatPlayerRewards(mRecord.mDefeatPlayerCount),
                                   mRecord.mDeathType == "AI", engine::WeakCall(this, &GameScene::Revive),
                                   engine::WeakCall(this, &GameScene::TrackFailed));
}

void GameScene::OnShowNewyearContinuePanel() {
    engine::Node* layer = FindNode("PopupLayer");
    if (!layer) LOG_ERROR("race") << "GameScene: no \"PopupLayer\" for the New-Year revive offer";
    GameSceneNewyearContinuePanel::Create(layer, engine::WeakCall(this, &GameScene::Revive),
                                          engine::WeakCall(this, &GameScene::TrackFailed));
}

void GameScene::OnShowChallengeContinuePanel() {
    if (mLevelInfo) mLevelInfo->Hide();
    engine::Node* layer = FindNode("PopupLayer");
    if (!layer) LOG_ERROR("race") << "GameScene: no \"PopupLayer\" for the challenge revive offer";
    engine::Weak<GameScene> self(this);
    // This panel's revive answer carries no text, so Revive gets an empty behavior; its challenge
    // branch does not report that value.
    GameSceneChallengeContinuePanel::Create(
        layer,
        [self] {
            if (GameScene* scene = self.get()) scene->Revive(std::string());
        },
        engine::WeakCall(this, &GameScene::TrackFailed));
}

// Reports a lost race in the form its mode uses. Normal and challenge races send the progress on
// the map, the players defeated and how the racer died, while New-Year sends the boss's remaining
// HP instead. Without a map the progress is 0.
void GameScene::TrackFailed(const std::string& behavior) {
    GameWorldMap* worldMap = map();
    const float progress = worldMap ? worldMap->gameProgress : 0.f;
    switch (sceneMode) {
        case SceneMode::normal:
            GameManager::TrackEndPlay(GameManager::EndPlayType::fail, RaceDuration(),
                                      mRecord.mDefeatPlayerCount, progress, mRecord.mDeathRank,
                                      mRecord.mDeathType, mRecord.mContinueTimes, behavior, 0, 0, 0);
            return;
        case SceneMode::challenge:
            GameManager::TrackChallengeEndPlay(false, RaceDuration(), mRecord.mDefeatPlayerCount, progress,
                                               mRecord.mDeathRank, mRecord.mDeathType, mRecord.mContinueTimes,
                                               behavior);
            return;
        case SceneMode::newyear:
            GameManager::TrackNewyearEndPlay(false, RaceDuration(), BossHPLeft(), mRecord.mContinueTimes,
                                             behavior);
            return;
    }
}

// Swaps the dead racer for a new one at the same place and leaves the world frozen until the
// player touches the screen. The order matters: the place is read before the dead host is let go,
// and the road is cleared before the new racer is built.
void GameScene::Revive(const std::string& behavior) {
    // The first revive sets this back to none, so a second answer from the panel stops here and
    // cannot build another racer or be counted twice.
    if (mRecord.mRaceOver != RaceOver::death) {
        LOG_WARN("race") << "GameScene: a revive with no death to undo; ignored";
        return;
    }
    const engine::Vec3 place = DeathPlace();
    if (engine::Node* dead = mRecord.mDeadHost) engine().Destroy(dead);
    mRecord.mDeadHost.reset();
    mRecord.mRaceOver = RaceOver::none;
    if (GameWorldMap* worldMap = map()) worldMap->ClearRoadAt(place);
    // Takes the place's x and z and sets the height to 0: a death at (1.5, 0.8, 240) puts the new
    // racer at (1.5, 0, 240).
    mHost = CreateHost(place.x, 0.f, place.z);
    if (!mHost) {
        // Nothing to race on: the revive is given up rather than leaving a race with no racer.
        LOG_ERROR("race") << "GameScene: the revived racer could not be built; back to the home page";
        Enter(SceneMode::normal);
        return;
    }
    mHost->Play();
    // A quick revive comes before the freeze the death flow asked for: it is called off, and the
    // world stands still until the touch, so the new racer cannot be hit before its fever starts.
    GameManager::KillTimeScale();
    SetWorldTimeScale(0.f);
    SetCameraFarView();
    DragToControlPanel::Show();
    // The challenge offer already hid the level info when it opened, so that mode skips this step.
    if (sceneMode != SceneMode::challenge) {
        if (mLevelInfo) mLevelInfo->Hide();
        if (TokenBox* box = TokenBox::instance.get()) box->Hide();
    }
    RegistScreenEvent();
    mGamePause = true;
    mRecord.mContinue = true;
    // Counted once the new racer exists, so a revive given up above does not add to the number
    // TrackFailed sends later.
    ++mRecord.mContinueTimes;

    switch (sceneMode) {
        case SceneMode::normal:
            GameManager::Track("gt_revive",
                               {{"play_type", report_sources::CurrentLevelTypeName()}, {"method", behavior}});
            break;
        // The level is reported counting from 1, so index 4 goes out as 5. Without a manager the
        // report says level 1 with 0 times remaining.
        case SceneMode::challenge: {
            ChallengeManager* challenge = ChallengeManager::instance();
            GameManager::Track("gt_challenge_revive",
                               {{"challenge_lev", (challenge ? challenge->levelIndex() : 0) + 1},
                                {"remainTimes", challenge ? challenge->remainingTimes() : 0}});
            break;
        }
        case SceneMode::newyear:
            GameManager::Track("gt_newyear_revive", "newyear_lev", GameManager::newyearLotteryTimes());
            break;
    }

    // Checked last because it undoes what was set up above: the pause, the continue flag, the drag
    // panel and the frozen world. The revive itself stays counted and reported, and the win then
    // runs with a live racer and the death already cleared.
    if (mRecord.mWonDuringDeath) {
        // The boss fell while the offer was open: the level is won now, on a running clock, since the
        // result flow waits on scaled time.
        mRecord.mWonDuringDeath = false;
        mGamePause = false;
        mRecord.mContinue = false;
        DragToControlPanel::Hide();
        SetWorldTimeScale(1.f);
        OnGameCompleted();
    }
}
