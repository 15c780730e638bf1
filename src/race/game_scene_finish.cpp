// GameScene: the player's death and the way to the revive offer, and the finish with the result flow
// of each mode.
#include <algorithm>
#include <string>

#include "app/loading_scene.h"
#include "data/state/challenge_manager.h"
#include "data/state/game_manager.h"
#include "data/state/shop_data_motorcycle.h"
#include "data/state/shop_data_weapon.h"
#include "data/state/task_manager.h"
#include "data/state/theme_manager.h"
#include "data/tables/boss_template.h"
#include "data/tables/level_template.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/node.h"
#include "engine/core/object.h"
#include "engine/core/weak_call.h"
#include "features/task_panel.h"
#include "garage/motorcycle_scene.h"
#include "garage/trial_panel.h"
#include "garage/weapon_scene.h"
#include "race/game_scene.h"
#include "race/game_scene_blood_groove.h"
#include "race/game_scene_level_info.h"
#include "results/game_scene_challenge_result_panel.h"
#include "results/game_scene_gem_result_panel.h"
#include "results/game_scene_lottery_result_panel.h"
#include "results/game_scene_result_panel.h"
#include "ui/sample_sound2d.h"
#include "ui/token_box.h"
#include "world/boss.h"
#include "world/follow_camera.h"
#include "world/game_world_map.h"
#include "world/motorcycle_host.h"
#include "world/player.h"

namespace {

// Quarter speed: an event that needs 1 s of world time takes 4 s while this scale holds.
constexpr float kDeathTimeScale = 0.25f;
// The delays before the revive offer and the result flow, in scaled seconds.
constexpr float kFlowDelay = 1.f;

// Meters of the daily task from where the racer was placed; never backwards.
int MetersFrom(float startZ, float z) {
    // The cast drops the fraction: from 10 to 35.9 counts 25 meters, and a racer behind the start
    // counts 0.
    return std::max(0, int(z - startZ));
}

}  // namespace

float GameScene::RaceDuration() const {
    // Measured at the moment of the call, not at the finish: a result panel opened after the flow
    // delay gets a duration that includes the wait, as far as the scaled clock ran during it.
    return ScaledNow() - mRecord.mPlayTimeRecord;
}

// The boss's remaining health as a fraction: 30 of 120 gives 0.25. No boss, no template or a
// maximum of 0 gives 0 instead of a division by zero, and an HP below zero counts as 0.
float GameScene::BossHPLeft() const {
    const Boss* boss = mBoss;
    const int maxHP = boss && boss->template_ ? boss->template_->maxHP : 0;
    return maxHP > 0 ? float(std::max(boss->HP, 0)) / float(maxHP) : 0.f;
}

// Tries the most exact place first: the recorded wreck, then the live racer, then the start
// position. With the last one MetersFrom yields 0, so a racer that is gone earns no distance.
engine::Vec3 GameScene::DeathPlace() const {
    if (mRecord.mDeadHost) return mRecord.mDeadHost->transform().position();
    if (MotorcycleHost* host = LiveHost()) return host->transform().position();
    return engine::Vec3(0.f, 0.f, mRecord.mHostStartPosZ);
}

// --- Death ---

void GameScene::TriggerFailed(const std::string& deathType) {
    // Without a live racer nothing is recorded or counted, and the race state stays as it was.
    MotorcycleHost* host = LiveHost();
    if (!host) return;
    // The racer is failed once, however many hits and strikes report it (a second collider, a walker
    // in the same frame): the death stands until the revive.
    if (mRecord.mRaceOver == RaceOver::death) return;
    if (mRecord.mRaceOver == RaceOver::finish) {
        LOG_INFO("race") << "GameScene: a wreck (" << deathType << ") after the finish; the result stands";
        return;
    }
    // Set before the steps below, so that a further report arriving while they run turns back at
    // the check above and raises no counter twice.
    mRecord.mRaceOver = RaceOver::death;
    LOG_INFO("race") << "GameScene: the race ends in a death (" << deathType << ")";

    // Each mode keeps its own count of failures at the current level, raised here by one for the
    // death just accepted.
    switch (sceneMode) {
        case SceneMode::normal:
            if (ThemeManager* themes = ThemeManager::Instance())
                themes->SetCurrentLevelfailedTimes(themes->currentLevelfailedTimes() + 1);
            break;
        case SceneMode::challenge:
            if (ChallengeManager* challenge = ChallengeManager::instance())
                challenge->SetCurrentLevelfailedTimes(challenge->currentLevelfailedTimes() + 1);
            break;
        case SceneMode::newyear:
            GameManager::SetNewyearBeastCurrentLevelfailedTimes(
                GameManager::newyearBeastCurrentLevelfailedTimes() + 1);
            break;
    }

    OnHostAccelerate(false);
    if (mBloodGroove) mBloodGroove->Hide();
    // The revive offer's card would lie over the tip, the tip's ends showing at its sides.
    HideLevelTips();
    // Before the death's own ramps: leaving bullet time here must not set a time scale of its own.
    mBulletTime->AbortBulletTime();
    UnregistScreenEvent();
    SetWorldTimeScale(kDeathTimeScale);
    GameManager::SetTimeScale(1.f, 0.3f, 0.5f);
    // Cause and place are copied while the racer is at hand; the revive offer comes only after a
    // delay and can rely on the record.
    mRecord.mDeathType = deathType;
    mRecord.mDeathRank = host->rank;
    // The camera leaves the racer for the rider's pelvis, so it follows the body through the
    // crash. Without a player or that bone the target stays unchanged. The weak reference lets the
    // camera outlive the bone.
    if (engine::Node* follow = FindNode("FollowCamera"))
        if (auto* camera = follow->GetComponent<FollowCamera>()) {
            engine::Node* pelvis = host->player ? host->player->node()->FindDeep("Bip001 Pelvis") : nullptr;
            if (pelvis)
                camera->Target = engine::Weak<engine::Node>(pelvis);
            else
                LOG_WARN("race")
                    << "GameScene: the rider has no \"Bip001 Pelvis\"; the camera stays on the racer";
        }
    // From here on DeathPlace answers with this node, ahead of any live racer.
    mRecord.mDeadHost = host->node();
    HidePause();
    // Invoke finds the method by its name, so it has to be registered first and both strings must
    // match.
    RegisterMethod("OnShowTaskPanelBeforeContinue", &GameScene::OnShowTaskPanelBeforeContinue);
    Invoke("OnShowTaskPanelBeforeContinue", kFlowDelay);
}

void GameScene::OnShowTaskPanelBeforeContinue() {
    // A second has passed since the death was recorded: if the race is no longer in the death
    // state, no offer may open.
    if (mRecord.mRaceOver != RaceOver::death) return;
    // The stop comes here and not at the death, because kFlowDelay runs in scaled seconds and
    // would never elapse at a scale of 0.
    GameManager::SetTimeScale(0.f, 0.3f, 2.f);
    switch (sceneMode) {
        case SceneMode::normal: {
            // Distance is reported before the panel is requested, so that a task completed by
            // these meters already counts as completed when the panel looks.
            if (TaskManager* tasks = TaskManager::Instance())
                tasks->DriveMeters(MetersFrom(mRecord.mHostStartPosZ, DeathPlace().z));
            TaskPanel::CreateWhenHasCompletedTask(FindNode("PopupLayer"),
                                                  engine::WeakCall(this, &GameScene::OnShowContinuePanel));
            if (TokenBox* box = TokenBox::instance.get()) box->Show();
            break;
        }
        // The other two modes report nothing to the daily tasks and go straight to their own
        // revive panels.
        case SceneMode::challenge:
            OnShowChallengeContinuePanel();
            break;
        case SceneMode::newyear:
            OnShowNewyearContinuePanel();
            break;
    }
}

// --- Finish ---

void GameScene::OnGameCompleted() {
    // The map's finish and the boss's death both report a boss level: it is won once.
    if (mRecord.mRaceOver == RaceOver::finish) return;
    if (mRecord.mRaceOver == RaceOver::death) {
        // A warhead thrown before the death may still bring the boss down: kept for the revive, dropped
        // with the scene when the race is given up.
        if (!mRecord.mWonDuringDeath)
            LOG_INFO("race") << "GameScene: won while a death is handled; kept for the revive";
        mRecord.mWonDuringDeath = true;
        return;
    }
    MotorcycleHost* host = LiveHost();
    if (!host) return;  // the home page: no race to finish
    mRecord.mRaceOver = RaceOver::finish;
    // A snapshot at the line: the task and result steps run later and read place, health and
    // position from here, not from a racer that may have changed since. Rank counts from 0, so the
    // winner has 0 and the log adds 1.
    mRecord.mFinished = {host->rank, host->HPProgress(), host->transform().position().z};
    LOG_INFO("race") << "GameScene: the race ends at the finish, place " << host->rank + 1;

    SampleSound2D::PlayEffect("1031");
    if (engine::Node* camera = FindNode("MainCamera")) GameManager::PlayITOEffect("victory", camera, 0.f);
    HideLevelTips();
    UnregistScreenEvent();
    SetCameraNearView();
    if (GameWorldMap* worldMap = map()) worldMap->Stop();
    if (mBloodGroove) mBloodGroove->Hide();
    if (mLevelInfo) mLevelInfo->Hide();
    HidePause();

    // Normal mode goes through the rating prompt, then the tasks, then a result panel. The other
    // two skip the first steps and open their results directly.
    const char* next = sceneMode == SceneMode::challenge ? "OnShowChallengeResult"
                       : sceneMode == SceneMode::newyear ? "OnShowNewyearLotteryResult"
                                                         : "OnShowRateInGame";
    // All three are registered although one is invoked; each name must equal the string chosen in
    // next.
    RegisterMethod("OnShowRateInGame", &GameScene::OnShowRateInGame);
    RegisterMethod("OnShowChallengeResult", &GameScene::OnShowChallengeResult);
    RegisterMethod("OnShowNewyearLotteryResult", &GameScene::OnShowNewyearLotteryResult);
    Invoke(next, kFlowDelay);
}

void GameScene::OnShowRateInGame() {
    // The weak call drops the following step if the scene is gone by the time the prompt answers.
    GameManager::RateInGame(engine::WeakCall(this, &GameScene::OnShowTaskPanelBeforeResult));
}

void GameScene::OnShowTaskPanelBeforeResult() {
    TakeUrgentTaskRewards();
    if (TokenBox* box = TokenBox::instance.get()) box->Show();
    if (TaskManager* tasks = TaskManager::Instance()) {
        // Everything the race earned for the daily tasks is reported before the panel below looks
        // for completed ones. Full health needs a progress of at least 1 at the finish, a win
        // needs rank 0.
        tasks->Pass();
        if (mRecord.mFinished.hpProgress >= 1.f) tasks->PassWithFullBlood();
        if (mRecord.mFinished.rank == 0) tasks->Win();
        tasks->GetCoin(GameManager::GetRewards(mRecord.mDefeatPlayerCount, mRecord.mFinished.rank));
        tasks->DriveMeters(MetersFrom(mRecord.mHostStartPosZ, mRecord.mFinished.z));
    }
    // The panel may answer after the scene is destroyed; then the callback finds no scene and does
    // nothing.
    engine::Weak<GameScene> self(this);
    TaskPanel::CreateWhenHasCompletedTask(FindNode("PopupLayer"), [self] {
        GameScene* scene = self.get();
        if (!scene) return;
        // Without a level record the level counts as normal and gets the ordinary result panel.
        const LevelType type = scene->mCurrentLevel ? scene->mCurrentLevel->type : LevelType::normal;
        if (type == LevelType::bonus || type == LevelType::boss)
            scene->OnShowGemResult();
        else
            scene->OnShowResultPanel();
    });
}

void GameScene::OnShowResultPanel() {
    engine::Weak<GameScene> self(this);
    GameSceneResultPanel::Create(FindNode("PopupLayer"), RaceDuration(), mRecord.mContinueTimes,
                                 mRecord.mGemRewardCount, mRecord.mFinished.rank, mRecord.mDefeatPlayerCount,
                                 [self](GameSceneResultPanel* panel) {
                                     // True: after an ordinary level the player may be offered the
                                     // lent item for keeps.
                                     if (GameScene* scene = self.get()) scene->OnResultCompleted(panel, true);
                                 });
}

// With 12 gems counted and 5 of them already paid, the panel is handed 7; the difference never
// falls below 0.
void GameScene::OnShowGemResult() {
    engine::Weak<GameScene> self(this);
    // The panel pays what it is handed (times its ad multiple): the treasure gems were paid at the hit.
    GameSceneGemResultPanel::Create(
        FindNode("PopupLayer"), mCurrentLevel, mRecord.mContinueTimes, RaceDuration(),
        std::max(mRecord.mGemRewardCount - mRecord.mPaidGemCount, 0), [self](GameSceneGemResultPanel* panel) {
            // Bonus and boss levels never offer to keep lent gear.
            if (GameScene* scene = self.get()) scene->OnResultCompleted(panel, false);
        });
}

// Progress is saved to the theme first, so it counts whichever way the player leaves. The panel is
// closed only when the keep offer follows in this scene; otherwise the scene change ends it.
void GameScene::OnResultCompleted(PopupPanel* panel, bool offerTrial) {
    if (ThemeManager* themes = ThemeManager::Instance()) themes->CompleteGame();
    if (!offerTrial || !mLastTrialShopData) {
        LoadingScene::GotoScene(kSceneName, "LoadingScene");
        return;
    }
    if (panel) panel->Close();
    ShowTrialKeepOffer();
}

// Expects a lent item, which OnResultCompleted has checked. The casts tell its kind: whatever is
// not a weapon gets the vehicle panel.
void GameScene::ShowTrialKeepOffer() {
    ShopData* item = mLastTrialShopData;
    auto* weapon = dynamic_cast<ShopDataWeapon*>(item);
    auto* vehicle = dynamic_cast<ShopDataMotorcycle*>(item);
    engine::Node* layer = FindNode("PopupLayer");
    TrialPanel* offer = weapon ? WeaponTrialPanel::Create(layer) : MotorTrialPanel::Create(layer);
    // With no panel there would be no callback to lead on, so the scene change is made here.
    if (!offer) {
        LOG_ERROR("race") << "GameScene: the offer to keep the lent item did not open; the next level";
        LoadingScene::GotoScene(kSceneName, "LoadingScene");
        return;
    }
    offer->shopData = item;
    offer->state = TrialPanel::State::get;
    // Captures the shop items and not the scene, and each answer ends in a scene change. Accepting
    // preselects the item in its garage scene; closing goes on as after any result.
    offer->onCallback = [weapon, vehicle](bool isClose) {
        if (isClose) {
            LoadingScene::GotoScene(kSceneName, "LoadingScene");
        } else if (weapon) {
            WeaponScene::selected = weapon;
            LoadingScene::GotoScene(WeaponScene::kSceneName, "LoadingScene");
        } else {
            MotorcycleScene::selected = vehicle;
            LoadingScene::GotoScene(MotorcycleScene::kSceneName, "LoadingScene");
        }
    };
}

// Reported as a success with the kills, the finishing rank and the number of revives.
void GameScene::OnShowChallengeResult() {
    GameSceneChallengeResultPanel::Create(FindNode("PopupLayer"));
    GameManager::TrackChallengeEndPlay(true, RaceDuration(), mRecord.mDefeatPlayerCount, 1.f,
                                       mRecord.mFinished.rank, "none", mRecord.mContinueTimes, "none");
}

void GameScene::OnShowNewyearLotteryResult() {
    GameSceneLotteryResultPanel::Create(FindNode("PopupLayer"));
    // The boss's health goes along as a fraction, 0 once it is beaten.
    GameManager::TrackNewyearEndPlay(true, RaceDuration(), BossHPLeft(), mRecord.mContinueTimes, "result");
}
