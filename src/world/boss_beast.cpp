/*
 * Adds the beast's body sway, head aiming and grenade attacks to the common boss. The overrides of
 * Awake, Init, Play and Update call the base version first, because they build on the methods,
 * nodes and speed it sets up. Attacks are a loop of delayed calls: the wind-up draws a combo
 * count, the throw repeats until it is used up, then the cooldown leads to the next wind-up.
 */
#include "world/boss_beast.h"

#include <cmath>

#include "data/state/game_manager.h"
#include "engine/anim/animator.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/node.h"
#include "engine/core/transform.h"
#include "engine/tween/tween_shortcuts.h"
#include "ui/sample_sound2d.h"
#include "world/grenade.h"

namespace math = engine::math;
using engine::Vec3;

void BossBeast::Awake() {
    Boss::Awake();
    RegisterMethod("PreAttack", &BossBeast::PreAttack);
    RegisterMethod("ExcuteAttack", &BossBeast::ExcuteAttack);
}

void BossBeast::Init() {
    Boss::Init();
    mAnimator = node()->GetComponentInChildren<engine::Animator>(true);
    mBodyRoot = node()->Find("root");
    // Not a child of the boss, so it doesn't tilt or drift with it; OnDestroy has to remove it
    // separately.
    mFollowNode = engine().CreateNode("__BossBeast__FollowNode");
    mLookAt = node()->FindDeep("LookAt");
    if (!mBodyRoot || !mLookAt)
        LOG_ERROR("boss") << "beast '" << node()->name()
                          << "' lacks \"root\" or \"LookAt\"; it neither sways nor throws";
    transform().SetLocalEulerAngles({-15.f, 0.f, 0.f});
    // Capturing this is fine for the event's lifetime, as the event is a member of the same
    // object.
    onDeath.Subscribe([this] { OnDeath(); });
}

void BossBeast::Play() {
    Boss::Play();
    if (attribute) Invoke("PreAttack", attribute->attackCD);
}

void BossBeast::Update() {
    Boss::Update();
    // Checked again because the base update may just have landed the last hit, and the sway would
    // then work against the death tweens.
    if (mDead) return;
    const float dt = DeltaTime();
    if (engine::Node* follow = mFollowNode.get())
        follow->transform().SetPosition({0.f, 0.f, transform().position().z});
    if (!target || !mBodyRoot) return;
    const float vx = velocity.x;
    engine::Transform& body = mBodyRoot->transform();
    // Leans with the sideways speed: 5 gives pitch -10, yaw 175 and roll 15. The absolute value
    // makes the pitch the same on both sides, and the blend covers 16% of the remaining turn at dt
    // 0.02.
    body.SetLocalRotation(
        math::Slerp(body.localRotation(), math::Euler(-std::fabs(2.f * vx), 180.f - vx, 3.f * vx), dt * 8.f));
    body.SetLocalPosition({0.f, std::sin(3.f * static_cast<float>(GameTime())) * 0.3f, 0.f});
}

void BossBeast::LateUpdate() {
    engine::Node* t = target.get();
    if (mDead || !t || !mLookAt || !mLookAt->parent()) return;
    const Vec3 to = t->transform().position() + Vec3(0.f, -16.f, 0.f) - mLookAt->transform().position();
    // A zero-length direction can't be normalised.
    if (glm::dot(to, to) < 1e-8f) return;
    engine::Transform& head = mLookAt->parent()->transform();
    // The turn is worked out from where LookAt points but applied to its parent, which carries
    // LookAt along; multiplying from the left applies it in world space.
    head.SetRotation(math::FromToRotation(mLookAt->transform().forward(), glm::normalize(to)) *
                     head.rotation());
}

void BossBeast::OnDestroy() {
    // The delay leaves the node in place for grenades thrown with it shortly before.
    if (engine::Node* follow = mFollowNode.get()) engine().Destroy(follow, 5.f);
}

void BossBeast::PreAttack() {
    if (mDead) return;
    mComboCount = RandomCombo();
    if (mAnimator) mAnimator->CrossFade("attack01", 0.15f);
    Invoke("ExcuteAttack", kWindUp);
}

void BossBeast::ExcuteAttack() {
    if (mDead || !attribute) return;
    SampleSound2D::PlayEffect("1028");
    if (mLookAt) {
        if (engine::Node* fire = GameManager::PlayITOEffect("boss03_fire", mLookAt, 1.f))
            fire->transform().SetLocalPosition({0.f, 0.f, 2.f});
        Grenade::Throw("grenade01", this, mLookAt, 2.f, mFollowNode.get());
    }
    // Counted down after the throw: a combo of 3 throws three times, and one of 0 still throws
    // once.
    --mComboCount;
    if (mComboCount > 0) {
        Invoke("ExcuteAttack", attribute->attackCombInterval);
    } else {
        if (mAnimator) mAnimator->CrossFade("attack03", 0.15f);
        Invoke("PreAttack", attribute->attackCD);
    }
}

// Runs inside the base class's death, before the pieces come loose. The body turns back to its
// pose without sway, and the node coasts on by one second's worth of its forward speed, spread
// over 1.5 seconds.
void BossBeast::OnDeath() {
    if (mBodyRoot)
        engine::tween::LocalRotate(mBodyRoot, {0.f, 180.f, 0.f}, 0.3f).SetEase(engine::Ease::Linear);
    engine::tween::MoveZ(node(), velocity.z, 1.5f).SetRelative().SetEase(engine::Ease::OutSine);
    engine::tween::LocalRotate(node(), {0.f, 0.f, 0.f}, 0.3f).SetEase(engine::Ease::Linear);
    if (mAnimator) mAnimator->CrossFade("dead", 0.15f);
}
