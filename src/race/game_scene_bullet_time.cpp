// GameSceneBulletTime: the air time of a rocket ramp (bullet time at a treasure box) and the rockets the boss
// drops for the player to throw back at it.
#include "race/game_scene_bullet_time.h"

#include <algorithm>

#include "data/state/game_manager.h"
#include "data/state/task_manager.h"
#include "data/tables/constant_template.h"
#include "data/tables/main_template.h"
#include "data/tables/table_enums.h"
#include "engine/anim/animator.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/node.h"
#include "engine/core/transform.h"
#include "engine/core/weak_call.h"
#include "engine/physics/collider.h"
#include "engine/render/vignette.h"
#include "engine/tween/tween_shortcuts.h"
#include "engine/tween/tweens.h"
#include "engine/ui/pointer_event_data.h"
#include "race/currency_tips.h"
#include "race/game_scene.h"
#include "race/game_scene_blood_groove.h"
#include "race/game_scene_gunsight.h"
#include "race/game_scene_level_info.h"
#include "ui/sample_sound2d.h"
#include "ui/widget_event.h"
#include "world/boss.h"
#include "world/map_element_jumping_platform.h"
#include "world/motorcycle_host.h"
#include "world/player.h"
#include "world/rocket.h"
#include "world/treasure.h"

namespace {

using Taptic = GamePlatform::TapticImpactType;

// Shared by the rider's cross-fades, the vignette and the time-scale ramps, so that the parts of
// entering and leaving bullet time run together.
constexpr float kFade = 0.3f;
constexpr float kCameraTilt = -8.f;
constexpr float kCameraTime = 0.6f;
constexpr float kBossShotDelay = 1.f;
constexpr float kBossShotOver = 0.6f;
constexpr float kExplodeStay = 2.f;

// Null until the config is there; both readers below then fall back to a value of their own.
const ConstantTemplate* Constants() {
    return GameManager::config ? GameManager::config->constant : nullptr;
}

// A scale of 0 would stop the world instead of slowing it, so anything not above 0 is logged and
// replaced by 1, which is normal speed.
float BulletTimeScale() {
    const ConstantTemplate* row = Constants();
    if (!row || row->BulletTime_timeScale <= 0.f) {
        LOG_ERROR("race")
            << "GameScene: no BulletTime_timeScale above 0 in ConstantTemplate; bullet time at 1";
        return 1.f;
    }
    return row->BulletTime_timeScale;
}

// Negative rewards count as 0, so a hit cannot take gems away.
int TreasureGems() {
    const ConstantTemplate* row = Constants();
    return row ? std::max(row->BulletTime_GemReward, 0) : 0;
}

void CrossFade(Player* rider, const char* state, float seconds) {
    if (rider && rider->animator) rider->animator->CrossFadeInFixedTime(state, seconds);
}

}  // namespace

// --- Bullet time ---

engine::Node* GameSceneBulletTime::FindNode(std::string_view name) const {
    return mScene->FindNode(name);
}

// First stage of bullet time: the HUD goes, the camera tilts, and the rider takes the ramp's
// rocket. The world still runs at full speed here; the slowdown and the throwing touch wait until
// the treasure reports that it is in place.
void GameSceneBulletTime::OnHangTimeEnter(MapElementJumpingPlatform* platform) {
    MotorcycleHost* host = mScene->LiveHost();
    if (!host || mIsBulletTiming) return;
    // A failed racer waits for the revive; after the finish it only rolls out: the result flow waits on
    // scaled time.
    if (mScene->raceOver() != RaceOver::none) return;
    // Both are checked before anything is hidden or changed, so giving up here leaves the race as
    // it was.
    Rocket* rocket = platform ? platform->rocket.get() : nullptr;
    Player* rider = host->player;
    if (!rocket || !rider) {
        LOG_WARN("race") << "GameScene: air time without a rocket or a rider; no bullet time";
        return;
    }
    mScene->HidePause();
    if (mScene->mLevelInfo) mScene->mLevelInfo->Hide();
    if (mScene->mBloodGroove) mScene->mBloodGroove->Hide();
    // Set before the treasure is made: its arrival is ignored while this is false, and the landing
    // needs it to put the camera and the HUD back when no treasure could be made.
    mIsBulletTiming = true;
    SetCameraBulletTime(true);
    CrossFade(rider, "rocket_attack_start", kFade);
    rider->weaponVisiable(false);
    mLastRocket = rocket->AppendToPlayer(rider);
    Treasure* treasure = Treasure::Create(rider);
    mLastTreasure = treasure;
    if (!treasure) return;  // logged; the landing still ends bullet time
    engine::Weak<GameSceneBulletTime> self(this);
    // The treasure may be gone when the callback runs; the handler then gets null and does
    // nothing.
    engine::Weak<Treasure> weak(treasure);
    treasure->onEnterCompleted.Subscribe([self, weak] {
        if (GameSceneBulletTime* s = self.get()) s->OnTreasureEnterCompleted(weak.get());
    });
}

// Second stage: aim, slow down and accept the throw. A treasure from an earlier jump is turned
// away, because it no longer matches the last one recorded.
void GameSceneBulletTime::OnTreasureEnterCompleted(Treasure* treasure) {
    // Landed or wrecked before the box was in place.
    if (!mIsBulletTiming || !treasure || mLastTreasure.get() != treasure) return;
    // Made once and kept; later jumps only give it a new target.
    if (!mGunsight) mGunsight = GameSceneGunsight::Create();
    if (mGunsight) {
        mGunsight->target = treasure;
        mGunsight->Show();
    }
    SetVignettingEnabled(true, kFade);
    GameManager::SetTimeScale(BulletTimeScale(), kFade, 0.f);
    // Added after the ordinary pointer-down handler, so a touch first keeps the racer driving and
    // re-centres its target, then throws.
    RemoveHangTimeTouch();
    if (WidgetEvent* relay = mScene->screenEvent()) {
        mSubscriptions.Add(relay, relay->onPointerDown,
                           engine::WeakCall(this, &GameSceneBulletTime::OnScreenTouchInHangTime));
    }
    if (MotorcycleHost* host = mScene->LiveHost())
        if (host->player) host->player->ikTarget = engine::Weak<engine::Node>(treasure->gunSight);
}

// Throws the warhead and leaves bullet time at once, without waiting for the hit. The rocket stays
// recorded, so that the landing can still destroy it and put the rider back to driving.
void GameSceneBulletTime::OnScreenTouchInHangTime(engine::PointerEventData& data) {
    (void)data;
    if (!mIsBulletTiming) return;
    MotorcycleHost* host = mScene->LiveHost();
    Player* rider = host ? host->player : nullptr;
    if (rider && rider->animator) rider->animator->Play("rocket_attack", -1, 0.f);
    Rocket* rocket = mLastRocket.get();
    engine::Node* warhead = rocket ? rocket->warHead.get() : nullptr;
    // The result comes back through the callback, by which time bullet time is already over; that
    // handler therefore does not look at the bullet-time flag.
    if (Treasure* treasure = mLastTreasure.get()) {
        treasure->BeAttacked(warhead,
                             engine::WeakCall(this, &GameSceneBulletTime::OnAttackTreasureCompleted));
    }
    // Clears the flag and removes the touch handler, so one jump gives one throw.
    ExitBulletTime();
    if (mGunsight) mGunsight->Hide();
}

void GameSceneBulletTime::OnAttackTreasureCompleted(bool hit) {
    if (hit) {
        // With a reward of 5, a count of 10 becomes 15 and the paid count goes from 0 to 5, so the
        // part still to be paid stays 10.
        const int gems = TreasureGems();
        // Paid now, so a death before the finish keeps them; the count carries them for the reports,
        // and a result panel that pays the count is handed it without them.
        mScene->record().mGemRewardCount += gems;
        mScene->record().mPaidGemCount += gems;
        GameManager::AddGem(gems, "treasure");
        MotorcycleHost* host = mScene->LiveHost();
        CurrencyTips::Show(gems, host && host->player ? host->player->spinePoint : nullptr, true);
        if (TaskManager* tasks = TaskManager::Instance()) tasks->HitTreasure();
        mScene->ExcuteUrgentTask(UrgentTaskType::treasure);
    }
    mScene->ShakeCamera(Taptic::Heavy);
}

// Shared by the throw and by a landing without one. It undoes the camera, time scale, vignette,
// touch handler and aim, and leaves the rocket and the rider's weapon to the landing.
void GameSceneBulletTime::ExitBulletTime() {
    mIsBulletTiming = false;
    SetCameraBulletTime(false);
    GameManager::SetTimeScale(1.f, kFade, 0.f);
    SetVignettingEnabled(false, kFade);
    RemoveHangTimeTouch();
    if (MotorcycleHost* host = mScene->LiveHost())
        if (host->player) host->player->ikTarget.reset();
    // A finish inside the air time has put the HUD away for the result flow.
    if (mScene->raceOver() != RaceOver::none) return;
    mScene->ShowPause();
    if (mScene->mLevelInfo) mScene->mLevelInfo->Show();
    if (mScene->mBloodGroove) mScene->mBloodGroove->Show();
}

// The landing, reached in two states. After a throw the flag is already false and just the rider
// and the rocket are left to put back; without a throw the treasure is also sent away and bullet
// time is ended here.
void GameSceneBulletTime::OnHangTimeExit() {
    MotorcycleHost* host = mScene->LiveHost();
    if (!host || mScene->raceOver() == RaceOver::death) return;
    // Air time that never took a rocket (a ramp after the finish) has nothing to put back.
    if (!mIsBulletTiming && !mLastRocket) return;
    if (Player* rider = host->player) {
        // A boss level races without the weapon, the boss fallen or not.
        rider->weaponVisiable(mScene->mBoss.Is(nullptr));
        CrossFade(rider, "drive", kFade);
    }
    // The recorded component sits on the rocket's node, so the node is destroyed to remove the
    // whole rocket.
    if (Rocket* rocket = mLastRocket.get()) engine().Destroy(rocket->node());
    mLastRocket.reset();
    if (!mIsBulletTiming) return;  // the shot already left bullet time
    if (mGunsight) mGunsight->Hide();
    if (Treasure* treasure = mLastTreasure.get()) treasure->Leave();
    ExitBulletTime();
}

// Unlike ExitBulletTime, this leaves the time scale and the HUD alone. The rocket, the aim and the
// touch handler are cleared even when the flag was already false, since a rider who has thrown but
// not landed still carries the rocket.
void GameSceneBulletTime::AbortBulletTime() {
    // Kept because the flag is cleared first, while the camera, the vignette and the treasure need
    // undoing only if bullet time was still on.
    const bool wasBulletTiming = mIsBulletTiming;
    mIsBulletTiming = false;
    RemoveHangTimeTouch();
    if (mGunsight) mGunsight->Hide();
    if (wasBulletTiming) {
        SetVignettingEnabled(false, kFade);
        SetCameraBulletTime(false);
        // A warhead already in flight decides the treasure itself.
        if (Treasure* treasure = mLastTreasure.get()) treasure->Leave();
    }
    if (MotorcycleHost* host = mScene->LiveHost())
        if (host->player) host->player->ikTarget.reset();
    if (Rocket* rocket = mLastRocket.get()) engine().Destroy(rocket->node());
    mLastRocket.reset();
}

bool GameSceneBulletTime::hangTimeTouchRegistered() const {
    WidgetEvent* relay = mScene->screenEvent();
    return relay && mSubscriptions.Has(relay->onPointerDown);
}

// Also called just before the handler is added, so that one touch cannot reach it twice.
void GameSceneBulletTime::RemoveHangTimeTouch() {
    if (WidgetEvent* relay = mScene->screenEvent()) mSubscriptions.Remove(relay->onPointerDown);
}

// Both tweens run on unscaled time; at a time scale of 0.2 a scaled 0.6 s tilt would take 3 s.
// Killing the camera's tweens may leave it off its place, which the move to zero puts right.
void GameSceneBulletTime::SetCameraBulletTime(bool on) {
    engine::Node* camera = FindNode("MainCamera");
    if (!camera) return;
    engine::Tweens::Of(engine()).Kill(camera);
    engine::tween::LocalMove(camera, engine::Vec3(0.f), kCameraTime)
        .SetEase(engine::Ease::InOutSine)
        .SetUnscaled();
    engine::tween::LocalRotate(camera, engine::Vec3(on ? kCameraTilt : 0.f, 0.f, 0.f), kCameraTime)
        .SetEase(engine::Ease::InOutSine)
        .SetUnscaled();
}

// Fading in restarts from zero, while fading out starts from whatever values are reached, so
// leaving early does not make the picture jump.
void GameSceneBulletTime::SetVignettingEnabled(bool on, float duration) {
    engine::Node* camera = FindNode("MainCamera");
    auto* vignette = camera ? camera->GetComponent<engine::Vignette>() : nullptr;
    if (!vignette) {
        if (on) LOG_WARN("race") << "GameScene: \"MainCamera\" has no Vignette; bullet time without one";
        return;
    }
    vignette->SetEnabled(true);
    auto& tweens = engine::Tweens::Of(engine());
    // Has to come before the new tweens: a fade-out still running would otherwise switch the
    // vignette off in the middle of the next bullet time.
    tweens.Kill(vignette);
    if (on) {
        vignette->intensity = 0.f;
        vignette->blur = 0.5f;
        vignette->blurSpread = 0.f;
        vignette->chromaticAberration = 0.f;
    }
    engine::Weak<engine::Vignette> weak(vignette);
    // Builds one tween for a float member of the vignette. Naming the vignette as the target is
    // what lets the Kill above find it next time.
    auto field = [&](float engine::Vignette::*member, float end) {
        // Not linked to the camera: the camera's own moves kill what is linked to it.
        return engine::tween::To<float>(
                   engine(), nullptr, [weak, member] { return weak ? weak.get()->*member : 0.f; },
                   [weak, member](const float& v) {
                       if (weak) weak.get()->*member = v;
                   },
                   end, duration)
            .SetTarget(vignette)
            .SetEase(engine::Ease::Linear)
            .SetUnscaled();
    };
    field(&engine::Vignette::intensity, on ? 4.f : 0.f);
    field(&engine::Vignette::blurSpread, on ? 3.f : 0.f);
    // The three fades have the same length, so the end of this one can stand for all of them when
    // the vignette is switched off.
    engine::TweenHandle fringe = field(&engine::Vignette::chromaticAberration, on ? 8.f : 0.f);
    if (!on)
        fringe.OnComplete([weak] {
            if (weak) weak->SetEnabled(false);
        });
}

// --- Boss rockets ---

MotorcycleHost* GameSceneBulletTime::BossRocketHost() const {
    // The delayed steps below ask this first. After a wreck and a revive the live host is a new
    // one, so a throw begun by the old racer comes to nothing.
    MotorcycleHost* host = mBossRocketHost.get();
    if (!host || host != mScene->LiveHost() || mScene->raceOver() == RaceOver::death) return nullptr;
    return host;
}

// Moves the rocket from the pick-up to the rider's mount, then runs on two timers: OnShootBoss
// after 1 s and OnShootBossOver 0.6 s later.
void GameSceneBulletTime::OnGetRocket(engine::Collider* collider) {
    MotorcycleHost* host = mScene->LiveHost();
    if (!collider || !host || mScene->raceOver() == RaceOver::death) return;
    engine::Node* pickup = collider->node();
    Player* rider = host->player;
    // Looked up before anything changes, so a pick-up that fails the check stays on the road
    // untouched.
    engine::Node* rocket = pickup->Find("weaponRocket");
    engine::Node* mount = rider ? rider->rockectMountPoint() : nullptr;
    if (!rocket || !mount) {
        LOG_ERROR("race") << "GameScene: a rocket pick-up '" << pickup->name()
                          << "' without \"weaponRocket\", or a rider without a mount; not taken";
        return;
    }
    SampleSound2D::PlayEffect("1032");
    // The idle spin and bob, and the beam that marks a rocket waiting on the road.
    engine::Tweens::Of(engine()).Kill(engine::TweenId(static_cast<const void*>(rocket)));
    if (auto* idle = rocket->GetComponent<Rocket>()) {
        if (engine::Node* beam = idle->mLightBeam.get()) engine().Destroy(beam);
        idle->mLightBeam.reset();
    }
    // Must come before the pick-up is destroyed, since the rocket is its child and would go with
    // it.
    rocket->SetParent(mount, false);
    rocket->transform().SetLocalPosition(engine::Vec3(0.f));
    rocket->transform().SetLocalRotation(engine::Quat(1.f, 0.f, 0.f, 0.f));
    rocket->transform().SetLocalScale(engine::Vec3(1.f));
    mLastBossRocket = rocket;
    engine().Destroy(pickup);
    if (engine::Node* burst = GameManager::PlayEffect("Explode", rocket))
        engine().Destroy(burst, kExplodeStay);
    CrossFade(rider, "rocket_attack_start", kFade);
    rider->weaponVisiable(false);
    Boss* boss = mScene->mBoss;
    rider->ikTarget = engine::Weak<engine::Node>(boss ? boss->attackTarget : nullptr);
    mBossRocketHost = host;
    // Invoke finds the method by this name, so the two strings have to match.
    RegisterMethod("OnShootBoss", &GameSceneBulletTime::OnShootBoss);
    Invoke("OnShootBoss", kBossShotDelay);
}

void GameSceneBulletTime::OnShootBoss() {
    MotorcycleHost* host = BossRocketHost();
    if (!host) return;  // wrecked meanwhile
    mScene->ShakeCamera(Taptic::Heavy);
    engine::Node* rocket = mLastBossRocket.get();
    engine::Node* warhead = rocket ? rocket->FindDeep("warhead") : nullptr;
    // With no boss or warhead nothing is thrown, but the steps after it still run, so the rocket
    // is put away and the rider goes back to driving.
    if (Boss* boss = mScene->mBoss; boss && warhead)
        boss->BeAttacked(warhead, host);
    else
        LOG_WARN("race") << "GameScene: a boss rocket with no warhead or no boss to throw it at";
    CrossFade(host->player, "rocket_attack", kFade);
    RegisterMethod("OnShootBossOver", &GameSceneBulletTime::OnShootBossOver);
    Invoke("OnShootBossOver", kBossShotOver);
}

void GameSceneBulletTime::OnShootBossOver() {
    MotorcycleHost* host = BossRocketHost();
    if (!host) return;
    if (engine::Node* rocket = mLastBossRocket.get()) engine().Destroy(rocket);
    mLastBossRocket.reset();
    CrossFade(host->player, "drive", 1.f);
    if (host->player) host->player->ikTarget.reset();
}
