/*
 * Flies the copter and strafes the road in bursts. PreAttack draws the burst size, snaps the aim
 * to the target's x and fires the first shot; ExcuteAttack then repeats itself through Invoke
 * until the count is spent and returns to PreAttack after the cooldown. Between shots Update lets
 * mShotX trail the target, while ShotZ derives the distance from how much of the burst is left, so
 * both count and size must be set before a shot.
 */
#include "world/boss_copter.h"

#include <cmath>

#include "data/state/game_manager.h"
#include "engine/audio/audio_source.h"
#include "engine/audio/audio_system.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/node.h"
#include "engine/core/random.h"
#include "engine/core/transform.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/tween/audio_tweens.h"
#include "engine/tween/tween_shortcuts.h"
#include "engine/tween/tweens.h"
#include "ui/sample_sound2d.h"
#include "ui/zp_utils.h"
#include "world/motorcycle.h"

namespace math = engine::math;
using engine::Vec3;

void BossCopter::Awake() {
    Boss::Awake();
    RegisterMethod("PreAttack", &BossCopter::PreAttack);
    RegisterMethod("ExcuteAttack", &BossCopter::ExcuteAttack);
}

void BossCopter::Init() {
    Boss::Init();
    mCannon = node()->FindDeep("cannon");
    mBodyRoot = node()->Find("body");
    if (!mBodyRoot || !mCannon)
        LOG_ERROR("boss") << "copter '" << node()->name() << "' lacks \"body\" or \"cannon\"";
    SampleSound2D::PlayEffect("1029");
}

void BossCopter::OnDestroy() {
    if (SampleSound2D::QueryEffect("1029")) SampleSound2D::StopEffect("1029");
}

void BossCopter::Play() {
    Boss::Play();
    if (attribute) Invoke("PreAttack", attribute->attackCD);
}

void BossCopter::Update() {
    Boss::Update();
    if (mDead) return;
    engine::Node* t = target.get();
    if (!t) return;
    const float k = DeltaTime() * 3.f;
    const Vec3 aim = t->transform().position();
    if (mBodyRoot) {
        engine::Transform& body = mBodyRoot->transform();
        // Runs from a point 8 past the target in z toward the body, so the body's forward axis
        // points away from that point. The length test below keeps normalize from dividing by zero
        // when the two coincide.
        const Vec3 away = body.position() - (aim + Vec3(0.f, 0.f, 8.f));
        if (glm::dot(away, away) > 1e-8f)
            body.SetRotation(math::Slerp(
                body.rotation(), math::LookRotation(glm::normalize(away), {0.1f * velocity.x, 1.f, 0.f}), k));
        body.SetLocalPosition({0.f, std::sin(6.f * static_cast<float>(GameTime())) * 0.5f, 0.f});
    }
    // The factor is clamped so that a long frame lands on the target's x instead of overshooting
    // it. Sidestepping between shots therefore works only until the aim catches up.
    mShotX += math::Clamp01(k) * (aim.x - mShotX);
}

float BossCopter::ShotZ(float targetZ) const {
    // Reads the count before the shot is taken off. A burst of 4 fires at counts 4, 3, 2 and 1, so
    // done is 0, 0.25, 0.5 and 0.75 and the shots land 20, 14.25, 8.5 and 2.75 ahead. The offset
    // of -3 belongs to a count of 0 or to no burst at all.
    const float done =
        mComboSize > 0 ? math::Clamp01(1.f - static_cast<float>(mComboCount) / mComboSize) : 1.f;
    return targetZ + (20.f + (-3.f - 20.f) * done);
}

void BossCopter::PreAttack() {
    if (mDead) return;
    mComboCount = mComboSize = RandomCombo();
    if (engine::Node* t = target.get()) mShotX = t->transform().position().x;
    SampleSound2D::PlayEffect("1030");
    ExcuteAttack();
}

void BossCopter::ExcuteAttack() {
    if (mDead || !attribute) return;
    if (engine::Node* t = target.get()) {
        const float z = ShotZ(t->transform().position().z);
        const Vec3 impact(mShotX, 0.f, z);
        if (mCannon) {
            mCannon->transform().LookAt(impact);
            if (engine::Node* fire = GameManager::PlayWeaponEffect("weapon11", mCannon, 0.5f)) {
                fire->transform().SetLocalPosition({0.f, 0.f, 1.5f});
                GameManager::TranslateEffectSimulationWorldToCustom(fire, mCannon);
            }
            if (engine::Node* bullet = GameManager::PlayITOEffect("saoshedandao", mCannon, 0.15f)) {
                bullet->transform().SetLocalPosition({0.f, 0.f, 2.f});
                engine::tween::LocalMoveZ(bullet, engine::GlobalRandom().Range(12.f, 24.f), 0.15f)
                    .SetEase(engine::Ease::Linear);
            }
        }
        if (engine::Node* mark = GameManager::PlayITOEffect("saoshedibiao", nullptr, 1.f))
            mark->transform().SetPosition(impact);
        const double now = GameTime();
        // The time is stored only when a racer is hit, so misses do not use up the interval. The
        // query asks for one result at most, hence the test for exactly one.
        if (now - mLastHitTime > kHitInterval) {
            const auto found = engine::PhysicsWorld::Of(engine()).OverlapSphere(
                impact - Vec3(0.f, 0.f, 1.f), kShotRadius,
                static_cast<engine::LayerMask>(ZPUtils::NameToLayer({"Motor"})),
                engine::QueryTriggers::Default, 1);
            Motorcycle* racer =
                found.size() == 1 ? found.front()->node()->GetComponentInParent<Motorcycle>() : nullptr;
            if (racer) {
                mLastHitTime = now;
                if (engine::Node* hit = GameManager::PlayITOEffect("hit", racer->node(), 1.f))
                    hit->transform().SetLocalPosition({0.f, 1.f, 0.f});
                racer->BeAttacked(attribute->ATK);
            }
        }
    }
    --mComboCount;
    if (mComboCount >= 1) {
        Invoke("ExcuteAttack", attribute->attackCombInterval);
        return;
    }
    Invoke("PreAttack", attribute->attackCD);
    if (engine::AudioSource* source = SampleSound2D::QueryEffect("1030"); source && source->isPlaying()) {
        // Tweens identified by this source are ended first, so that they do not compete with the
        // new fade over its volume.
        engine::Tweens::Of(engine()).Kill(engine::TweenId(static_cast<const void*>(source)));
        engine::tween::Fade(source, 0.f, 0.3f).SetEase(engine::Ease::Linear);
    }
}
