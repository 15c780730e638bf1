/*
 * Runs the car's fight as two named methods that schedule each other through Invoke: PreAttack
 * draws a combo size and fires at once, ExcuteAttack throws and counts down until the combo is
 * spent, then hands back to PreAttack after the cooldown. Awake registers both names, so it must
 * run before Play makes the first Invoke. Death stops the cycle because both methods return
 * without scheduling again.
 */
#include "world/boss_car.h"

#include <cmath>

#include "data/state/game_manager.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/node.h"
#include "engine/core/transform.h"
#include "ui/sample_sound2d.h"
#include "world/grenade.h"

namespace math = engine::math;

void BossCar::Awake() {
    Boss::Awake();
    RegisterMethod("PreAttack", &BossCar::PreAttack);
    RegisterMethod("ExcuteAttack", &BossCar::ExcuteAttack);
}

void BossCar::Init() {
    Boss::Init();
    mBodyRoot = node()->Find("body");
    mWheelRoot = node()->Find("wheel");
    mCannon = node()->FindDeep("cannon");
    mFollowNode = engine().CreateNode("__BossCar__FollowNode");
    if (!mBodyRoot || !mWheelRoot || !mCannon)
        LOG_ERROR("boss") << "car '" << node()->name() << "' lacks \"body\", \"wheel\" or \"cannon\"";
}

void BossCar::Play() {
    Boss::Play();
    if (attribute) Invoke("PreAttack", attribute->attackCD);
}

void BossCar::Update() {
    Boss::Update();
    if (mDead) return;
    const float dt = DeltaTime();
    if (engine::Node* follow = mFollowNode.get())
        follow->transform().SetPosition({0.f, 0.f, transform().position().z});
    engine::Node* t = target.get();
    if (!t) return;
    if (mBodyRoot) {
        engine::Transform& body = mBodyRoot->transform();
        // The swing grows with forward speed: at velocity.z 20 it runs between -2 and 2, and a
        // standing car does not rock.
        const float sway = std::sin(16.f * static_cast<float>(GameTime())) * velocity.z * 0.1f;
        body.SetLocalRotation(
            math::Slerp(body.localRotation(), math::Euler(sway, 2.f * velocity.x, -velocity.x), dt * 8.f));
        if (mWheelRoot) mWheelRoot->transform().SetLocalEulerAngles({0.f, body.localEulerAngles().y, 0.f});
    }
    if (mCannon) mCannon->transform().LookAt(t->transform().position());
}

void BossCar::OnDestroy() {
    // The node was handed to Grenade::Throw, so it is kept 5 seconds past the car.
    if (engine::Node* follow = mFollowNode.get()) engine().Destroy(follow, 5.f);
}

void BossCar::PreAttack() {
    if (mDead) return;
    mComboCount = RandomCombo();
    ExcuteAttack();
}

void BossCar::ExcuteAttack() {
    if (mDead || !attribute) return;
    SampleSound2D::PlayEffect("1028");
    if (mCannon) {
        if (engine::Node* fire = GameManager::PlayWeaponEffect("weapon11", mCannon, 1.f))
            fire->transform().SetLocalPosition({0.f, 0.f, 1.8f});
        Grenade::Throw("grenade", this, mCannon, 1.8f, mFollowNode.get());
    }
    // Counted after the throw: a draw of 3 gives three throws, leaving 2, 1 and 0, and a draw
    // below 1 still throws once.
    --mComboCount;
    if (mComboCount < 1)
        Invoke("PreAttack", attribute->attackCD);
    else
        Invoke("ExcuteAttack", attribute->attackCombInterval);
}
