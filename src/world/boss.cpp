/*
 * Builds a boss from its table row and runs it frame by frame until its hit points are gone.
 * Creation sets the row before initialising, since hit points, attribute row and starting place
 * are read from it. The update moves the boss, drops pick-ups and flies the warhead handed over by
 * an attack, in that order; an arriving warhead lowers the hit points, which picks a new attribute
 * row or starts the death. A named delayed call that renews itself decides the side of the road,
 * and the dead flag stops the update and turns later rockets away.
 */
#include "world/boss.h"

#include <cmath>
#include <vector>

#include "data/state/game_manager.h"
#include "data/state/game_platform.h"
#include "engine/anim/animator.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/node.h"
#include "engine/core/random.h"
#include "engine/core/transform.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/mesh_renderer.h"
#include "engine/resources/material.h"
#include "engine/tween/tween_shortcuts.h"
#include "ui/sample_sound2d.h"
#include "ui/zp_utils.h"
#include "world/boss_beast.h"
#include "world/boss_car.h"
#include "world/boss_copter.h"
#include "world/motorcycle.h"

namespace math = engine::math;
using engine::Vec3;

Boss* Boss::Create(BossTemplate* row) {
    if (!row) {
        LOG_ERROR("boss") << "no boss row; no boss";
        return nullptr;
    }
    // Checked before the model is copied, so a bad row leaves no stray model in the scene.
    if (row->type != BossType::beast && row->type != BossType::car && row->type != BossType::copter) {
        LOG_ERROR("boss") << "boss row '" << row->key << "' names no kind of boss; no boss";
        return nullptr;
    }
    engine::Node* instance = ZPUtils::Instantiate(row->modelPath);
    if (!instance) {
        LOG_ERROR("boss") << "boss row '" << row->key << "': model '" << row->modelPath
                          << "' is not packaged; no boss";
        return nullptr;
    }
    Boss* boss = nullptr;
    switch (row->type) {
        case BossType::beast:
            boss = instance->AddComponent<BossBeast>();
            break;
        case BossType::car:
            boss = instance->AddComponent<BossCar>();
            break;
        // Only the copter can get here, as the check above turned away any other kind.
        default:
            boss = instance->AddComponent<BossCopter>();
            break;
    }
    boss->template_ = row;
    boss->Init();
    return boss;
}

// Splits the lost hit points evenly over the rows. With 10 hit points and 3 rows, 7 left gives 3 *
// 3 / 10 = 0, 6 left gives 12 / 10 = 1 and 3 left gives 21 / 10 = 2; at 0 left the result 3 is
// clamped to the last row, 2.
int Boss::AttributeIndex(int maxHP, int HP, int rowCount) {
    if (rowCount <= 0 || maxHP <= 0) return 0;
    // In whole numbers: (maxHP - HP) / maxHP x count in floats truncates 57/100 x 100 to 56.
    const int lost = math::Clamp(maxHP - HP, 0, maxHP);
    return math::Clamp(lost * rowCount / maxHP, 0, rowCount - 1);
}

void Boss::Awake() {
    // Delayed calls find their method by this name, so it must match the string given to Invoke.
    RegisterMethod("OnRandomFollow", &Boss::OnRandomFollow);
}

void Boss::Init() {
    attackTarget = node()->Find("attackTarget");
    if (!attackTarget) {
        LOG_ERROR("boss") << "'" << node()->name()
                          << "' has no direct child \"attackTarget\"; rockets fly to its root";
        // A substitute child keeps the pointer set, because the warhead's flight uses it without a
        // check.
        attackTarget = node()->CreateChild("attackTarget");
    }
    mWarheadRoot = node()->CreateChild("warheadRoot");
    mWarheadRotateNode = mWarheadRoot->CreateChild("warheadRotateNode");
    // Hit points come before the choice of attribute, which is made from them, and the attribute
    // before the position, whose z is its keepDistance.
    HP = template_ ? template_->maxHP : 0;
    ChooseAttribute();
    if (!attribute) LOG_ERROR("boss") << "'" << node()->name() << "' has no attribute row; it stands still";
    mFollowX = template_ ? -template_->halfRoadWidth : 0.f;
    transform().SetPosition(
        {mFollowX, template_ ? template_->driveHeight : 0.f, attribute ? attribute->keepDistance : 0.f});
    mNextRocketZ = attribute ? attribute->generateRocketInterval : 0.f;
}

// Without a row list the template's single attribute is used. A null or unchanged row ends here,
// so OnAttributeChanged is called only for a real change, with the field already on the new row.
void Boss::ChooseAttribute() {
    if (!template_) return;
    const auto& rows = template_->attributeList;
    BossAttributeTemplate* row =
        rows.empty()
            ? template_->attribute
            : rows[static_cast<size_t>(AttributeIndex(template_->maxHP, HP, static_cast<int>(rows.size())))];
    if (!row || row == attribute) return;
    BossAttributeTemplate* old = attribute;
    attribute = row;
    OnAttributeChanged(row, old);
}

void Boss::OnAttributeChanged(BossAttributeTemplate* now, BossAttributeTemplate* old) {
    // A row that names no effect leaves the earlier one running, and a row with the same name
    // doesn't restart it.
    if (!now || now->triggerEffect.empty()) return;
    if (old && old->triggerEffect == now->triggerEffect) return;
    if (engine::Node* previous = mTriggerEffect.get()) engine().Destroy(previous);
    mTriggerEffect = GameManager::PlayITOEffect(now->triggerEffect, node(), 0.f);
}

void Boss::Play() {
    Invoke("OnRandomFollow", 1.f);
}

void Boss::OnRandomFollow() {
    // The upper bound is excluded, so the draw is 0 or 1: an even chance per second to change
    // sides once the boss has settled. Resetting the blend makes the move across start gently.
    if (std::fabs(mFollowX - transform().position().x) < kDriftSettled &&
        engine::GlobalRandom().Range(0, 2) == 0) {
        mFollowBlend = 0.f;
        mFollowX = -mFollowX;
    }
    Invoke("OnRandomFollow", 1.f);
}

double Boss::GameTime() const {
    return engine().time().time();
}

float Boss::DeltaTime() const {
    return engine().time().deltaTime();
}

int Boss::RandomCombo() const {
    if (!attribute) return 0;
    // The added 1 makes the maximum reachable: a range of 2 to 4 draws from Range(2, 5).
    return engine::GlobalRandom().Range(attribute->attackMinComb, attribute->attackMaxComb + 1);
}

void Boss::Update() {
    if (mDead) return;
    const float dt = DeltaTime();
    Vec3 position = transform().position();
    if (engine::Node* t = target.get(); t && attribute) {
        mFollowBlend = math::Clamp01(mFollowBlend + dt);
        const float goal =
            position.z - t->transform().position().z < attribute->keepDistance ? kChaseSpeed : 0.f;
        // Closes a share dt of the gap to the goal speed: from rest with dt 0.02 it reaches 1.6,
        // then 1.6 + 0.02 * 78.4 = 3.168. Once the lead is large enough the goal is 0 and the boss
        // slows the same way.
        velocity.z += math::Clamp01(dt) * (goal - velocity.z);
        // Sideways speed grows with forward speed, so a standing boss doesn't drift. At speed 40,
        // blend 0.5 and 6 units to go it is 40 * 0.25 * 6 * 0.1 = 6; the blend takes a second to
        // reach 1.
        velocity.x = velocity.z * mFollowBlend * mFollowBlend * (mFollowX - position.x) * 0.1f;
        position += dt * velocity;
        transform().SetPosition(position);
    }
    // At most one pick-up is dropped per frame. The test for a positive interval matters, as with
    // 0 the next z would never move on and a rocket would drop on every frame.
    if (attribute && attribute->generateRocketInterval > 0.f && mNextRocketZ < position.z + kRocketDropAhead)
        DropRocket();
    FlyWarhead(dt);
}

void Boss::DropRocket() {
    if (engine::Node* rocket = ZPUtils::Instantiate(kRocketPath)) {
        GameManager::PlayITOEffect("daoju", rocket, 0.f);
        // Lies across the middle from the boss's lane, half as far out: lane -3 puts it at 1.5.
        rocket->transform().SetPosition({mFollowX * -0.5f, 0.f, mNextRocketZ});
        engine().Destroy(rocket, kRocketLifetime);
    }
    // Moves on even when the model could not be copied, so a missing rocket isn't tried again each
    // frame.
    mNextRocketZ += attribute->generateRocketInterval;
    // Replaces the pending side change instead of adding a second chain of calls; the boss keeps
    // its lane for at least 2 more seconds.
    CancelInvoke("OnRandomFollow");
    Invoke("OnRandomFollow", 2.f);
}

void Boss::BeAttacked(engine::Node* warhead, Motorcycle* aggressor) {
    if (!warhead) return;
    if (mDead) {
        if (!mLateRocketLogged)
            LOG_WARN("boss") << "'" << node()->name()
                             << "': a rocket thrown at it after its death bursts harmlessly";
        mLateRocketLogged = true;
        BurstHarmlessly(warhead);
        return;
    }
    if (mWarhead)
        LOG_WARN("boss") << "'" << node()->name()
                         << "': a second rocket while one is in flight; the first stays where it is";
    mWarhead = warhead;
    mAggressor = aggressor;
    // The root moves to the warhead before taking it in, so the warhead starts with no offset. The
    // root then flies, the node below it spins and the warhead slides along x, which together make
    // a spiral. The root is a child of the boss, so the flight also follows the boss's own
    // movement.
    mWarheadRoot->transform().SetPositionAndRotation(warhead->transform().position(),
                                                     warhead->transform().rotation());
    warhead->SetParent(mWarheadRotateNode, true);
    mWarheadRotateNode->transform().SetLocalEulerAngles(
        {0.f, 0.f, static_cast<float>(engine::GlobalRandom().Range(0, 360))});
    engine::tween::LocalRotate(mWarheadRotateNode, {0.f, 0.f, 360.f}, 0.5f, engine::RotateMode::Beyond360)
        .SetRelative()
        .SetEase(engine::Ease::Linear)
        .SetLoops(5, engine::LoopType::Incremental);
    // Out 2 units and back, 1.7 to 2 seconds in total; the five turns above take 2.5.
    engine::tween::LocalMoveX(warhead, 2.f, 0.85f + engine::GlobalRandom().Range(0.f, 0.15f))
        .SetEase(engine::Ease::OutSine)
        .SetLoops(2, engine::LoopType::Yoyo);
    GameManager::PlayITOEffect("trail", warhead, 0.f);
    SampleSound2D::PlayEffect("1001");
    GamePlatform::Installed().TapticImpact(GamePlatform::TapticImpactType::Medium);
}

void Boss::FlyWarhead(float dt) {
    engine::Node* warhead = mWarhead.get();
    if (!warhead) return;
    const Vec3 at = warhead->transform().position();
    if (!mAggressor) {
        mWarhead.reset();
        BurstHarmlessly(warhead);
        return;
    }
    engine::Transform& root = mWarheadRoot->transform();
    root.LookAt(attackTarget->transform().position());
    const float step = dt * kWarheadSpeed;
    // Both nodes are children of the boss, so their local positions can be compared. Being within
    // one step counts as arrival, which keeps the warhead from overshooting.
    if (glm::distance(root.localPosition(), attackTarget->transform().localPosition()) > step) {
        root.Translate({0.f, 0.f, step}, engine::Space::Self);
        return;
    }
    SampleSound2D::PlayEffect("1003");
    if (engine::Node* burst = GameManager::PlayITOEffect("baozha", attackTarget, 5.f))
        burst->transform().SetPosition(at);
    DropWarhead(warhead);
    // Cleared before the hit is counted, so listeners to the death find no warhead in flight.
    mWarhead.reset();
    mAggressor.reset();
    HP = std::max(HP - 1, 0);
    if (HP > 0)
        ChooseAttribute();
    else
        Die();
}

void Boss::BurstHarmlessly(engine::Node* warhead) {
    SampleSound2D::PlayEffect("1003");
    if (engine::Node* burst = GameManager::PlayITOEffect("baozha", nullptr, 5.f))
        burst->transform().SetPosition(warhead->transform().position());
    DropWarhead(warhead);
}

void Boss::DropWarhead(engine::Node* warhead) {
    if (engine::Node* first = warhead->child(0)) {
        // Detached first, or it would be destroyed together with the warhead.
        first->SetParent(nullptr, true);
        engine().Destroy(first, 2.f);
    }
    engine().Destroy(warhead);
}

void Boss::Die() {
    if (mDead) return;
    // Set before the event, so that listeners already see a dead boss and a second call returns at
    // once.
    mDead = true;
    onDeath.Raise();
    // A posing animator would keep writing the loose pieces' old local places as world places.
    std::vector<engine::Animator*> animators;
    node()->GetComponentsInChildren<engine::Animator>(animators, true);
    for (engine::Animator* animator : animators)
        animator->SetEnabled(false);
    std::vector<engine::MeshRenderer*> renderers;
    node()->GetComponentsInChildren<engine::MeshRenderer>(renderers, true);
    const float speed = glm::length(velocity);
    // Pieces leave at 32 units along the last direction: velocity (3, 0, 4) gives (19.2, 0, 25.6).
    // A boss at rest has no direction, and the test avoids dividing by zero.
    const Vec3 fly = speed > 1e-6f ? velocity / speed * 32.f : Vec3(0.f);
    std::vector<engine::Node*> pieces;
    for (engine::MeshRenderer* renderer : renderers) {
        // The killing warhead rides under the boss and is already on its way out with its burst.
        if (renderer->node()->isBeingDestroyed()) continue;
        renderer->material().SetColor({0.1f, 0.1f, 0.1f, 1.f});
        renderer->node()->SetParent(nullptr, true);
        pieces.push_back(renderer->node());
    }
    // Bodies only once every piece is loose, so none ends up inside another's body.
    for (engine::Node* piece : pieces) {
        auto* body = piece->GetComponent<engine::Rigidbody>();
        if (!body) body = piece->AddComponent<engine::Rigidbody>();
        body->SetMass(16.f);
        body->SetDrag(0.3f);
        body->SetInterpolation(engine::RigidbodyInterpolation::Interpolate);
        body->SetVelocity(fly);
    }
    // Removes the component only; the node stays.
    engine().Destroy(this);
}
