/*
 * A walker is driven by a small state machine: idle waits, walk moves by the animation's root
 * motion, and turn rotates it with a tween. Enter caches the components, adds the states and
 * starts in idle; Update then ticks the machine while isRunning holds. A body entering the trigger
 * is judged by speed and direction, and a strong enough hit goes to Death, which stops the machine
 * and hands the figure over to physics.
 */
#include "world/map_element_walker.h"

#include <cmath>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/anim/animator.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/node.h"
#include "engine/core/random.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "engine/tween/tween_shortcuts.h"
#include "engine/tween/tweens.h"
#include "ui/zp_utils.h"
#include "world/track_file_format.h"
#include "world/world_layers.h"

namespace {

// Returns zero for a vector too short to have a direction, which avoids a division by zero for a
// racer at rest.
engine::Vec3 UnitOrZero(const engine::Vec3& v) {
    const float length = glm::length(v);
    return length < 0.00001f ? engine::Vec3(0.f) : v / length;
}

}  // namespace

float MapElementWalker::refz() const {
    // Enter caches the pelvis; before that it is looked up on each call, and the base value serves
    // when there is none.
    if (mRagdollTrans) return mRagdollTrans->transform().position().z;
    if (engine::Node* pelvis = node()->FindDeep(kPelvisName)) return pelvis->transform().position().z;
    return MapElement::refz();
}

void MapElementWalker::Serialize(const Json& entry) {
    MapElement::Serialize(entry);
    transform().SetLocalEulerAngles({0.f, static_cast<float>(track::Integer(entry, "ry")), 0.f});
    if (!hasWarning) return;
    engine::Node* warning = ZPUtils::Instantiate(kWarningPath, node());
    if (!warning) {
        LOG_ERROR("world") << "walker '" << node()->name() << "': no marker '" << kWarningPath << "'";
        return;
    }
    mWarning = warning;
    // Relative and endless: the marker rises 0.5 in 0.3 seconds, comes back down in the same time
    // and repeats.
    engine::tween::LocalMoveY(warning, 0.5f, 0.3f)
        .SetRelative()
        .SetEase(engine::Ease::InOutSine)
        .SetLoops(-1, engine::LoopType::Yoyo);
}

MapElement::OrderedJson MapElementWalker::ToJson() const {
    OrderedJson out = MapElement::ToJson();
    out["ry"] = RoundAngle(transform().localEulerAngles().y);
    return out;
}

void MapElementWalker::Enter() {
    mSelfTrans = node();
    auto* animator = node()->GetComponent<engine::Animator>();
    auto* collider = node()->GetComponent<engine::Collider>();
    engine::Node* pelvis = node()->FindDeep(kPelvisName);
    // Checked before the base Enter and AddStates, so a walker missing a part never gets a state
    // to run.
    if (!animator || !collider || !pelvis) {
        LOG_ERROR("world") << "walker '" << node()->name() << "' lacks its animator, its collider or '"
                           << kPelvisName << "'; it stands still";
        return;
    }
    MapElement::Enter();
    node()->SetLayer(WorldLayers::kWalker);
    mMainAnimator = animator;
    mMainCollider = collider;
    // As a trigger the collider does not push racers away; it reports them to OnTriggerEnter,
    // which decides what a touch does.
    collider->SetTrigger(true);
    animator->applyRootMotion = false;
    mRagdollTrans = pelvis;
    const engine::Vec3 size = collider->bounds().size();
    // Half sizes with a margin, much larger upwards and downwards: bounds of 0.6 x 1.8 x 0.4 give
    // 0.35, 1.9 and 0.25.
    mBoxCastSize = {size.x / 2.f + 0.05f, size.y / 2.f + 1.f, size.z / 2.f + 0.05f};
    mAnimatorWalkingID = engine::Animator::StringToHash("walking");
    // The states have to exist before the first one is asked for by name.
    AddStates();
    mGameFSM.SetNextState("idle");
}

void MapElementWalker::AddStates() {
    mGameFSM.Add(
        "walk",
        [this](LiteFSMState&) {
            isWalking(true);
            // Root motion is on only in this state, so the walker does not drift while it idles or
            // is turned by the tween.
            if (mMainAnimator) mMainAnimator->applyRootMotion = true;
        },
        [this](LiteFSMState&) {
            if (HasObstacleInView()) mGameFSM.SetNextState("idle");
        },
        [this](LiteFSMState&) {
            if (mMainAnimator) mMainAnimator->applyRootMotion = false;
        });
    mGameFSM.Add(
        "idle",
        [this](LiteFSMState&) {
            isWalking(false);
            // A new random wait on each entry keeps a group of walkers from setting off in step.
            mNextCheckTickTime = engine::GlobalRandom().Range(0.5f, 2.5f);
        },
        [this](LiteFSMState& state) {
            // The path is tested only once the wait is over: a blocked walker turns, a free one
            // walks.
            if (state.TickTime > mNextCheckTickTime)
                mGameFSM.SetNextState(HasObstacleInView() ? "turn" : "walk");
        },
        nullptr);
    mGameFSM.Add(
        "turn",
        [this](LiteFSMState&) {
            isWalking(true);
            // A quarter turn relative to the present heading. This state has no update function,
            // so the tween's completion is the way out of it: to walk if the new way is free,
            // otherwise to idle, which waits and may turn again.
            engine::tween::LocalRotate(node(), {0.f, -90.f, 0.f}, 0.5f, engine::RotateMode::Beyond360)
                .SetRelative()
                .SetEase(engine::Ease::InOutSine)
                .OnComplete([this] { mGameFSM.SetNextState(HasObstacleInView() ? "idle" : "walk"); });
        },
        nullptr, nullptr);
}

void MapElementWalker::Update() {
    if (!isRunning) return;
    mGameFSM.Update(engine().time().deltaTime());
}

bool MapElementWalker::isWalking() const {
    return mMainAnimator && mMainAnimator->GetBool(mAnimatorWalkingID);
}

void MapElementWalker::isWalking(bool walking) {
    if (mMainAnimator) mMainAnimator->SetBool(mAnimatorWalkingID, walking);
}

bool MapElementWalker::HasObstacleInView() const {
    if (!mMainCollider) return false;
    // Unlike the car's, this box is turned with the walker, and it starts at the collider's
    // present centre.
    return engine::PhysicsWorld::Of(engine())
        .BoxCast(mMainCollider->bounds().center, mBoxCastSize, transform().forward(), transform().rotation(),
                 cBoxCastDistance, engine::kDefaultQueryMask)
        .has_value();
}

void MapElementWalker::OnTriggerEnter(engine::Collider* other) {
    if (!isRunning || !other) return;
    engine::Rigidbody* body = other->attachedRigidbody();
    if (!body) return;
    const engine::Vec3 v = body->velocity();
    const engine::Vec3 d = UnitOrZero(transform().position() - body->position());
    const engine::Vec3 u = UnitOrZero(v);
    // Half the cosine between the racer's motion and the line to the walker, so 0 to 0.5. The
    // minimum of 0.15 lets through angles up to about 72 degrees; a racer at rest has a zero
    // direction, gets 0 and does not strike.
    const float f = std::abs(glm::dot(d, u)) * 0.5f;
    if (f < kStrikeMinShare) return;
    // The racer loses the share f. Head on at speed 20 with f 0.5 it keeps 10, and with mass 60
    // the throw speed is 20 * 0.5 * 60 / 60 = 10. Both lines use v as read before the change.
    body->SetVelocity(v * (1.f - f));
    Death(v * f * body->mass() / 60.f);
    if (!onBeStriked.empty()) onBeStriked(this, other);
}

void MapElementWalker::Death(const engine::Vec3& throwVelocity) {
    SetEnabled(false);
    // Also stops a second strike, since OnTriggerEnter tests this flag first.
    isRunning = false;
    // The walker's own tweens (a turn under way); the marker's are its own and go with it.
    engine::Tweens::Of(engine()).Kill(engine::TweenId(node()));
    if (mMainCollider) mMainCollider->SetEnabled(false);
    // With the animator off, the bones are left to physics and no longer posed by the walk.
    if (mMainAnimator) mMainAnimator->SetEnabled(false);
    if (mWarning) engine().Destroy(mWarning.get());
    engine::Node* skeleton = node()->Find(kSkeletonName);
    if (!skeleton) {
        LOG_ERROR("world") << "walker '" << node()->name() << "' has no '" << kSkeletonName << "' to fall as";
        return;
    }
    // Switched on before its bones are collected and thrown.
    skeleton->SetActive(true);
    if (engine::Node* figure = node()->Find(kFigureName)) figure->SetActive(false);
    std::vector<engine::Rigidbody*> bones;
    skeleton->GetComponentsInChildren(bones);
    // The speed grows with the bone's height, which tips the body over: with a throw of 10, a bone
    // at 1.8 gets 9 and one at 0.2 gets 1.
    for (engine::Rigidbody* bone : bones)
        bone->SetVelocity(throwVelocity * (bone->position().y * 0.5f));
}
