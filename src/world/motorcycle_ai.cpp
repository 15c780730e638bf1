/*
 * Drives a computer-controlled rival on top of the base racer's physics. Create picks a vehicle
 * and hands the template row to InitAI; Play then starts the steering machine and fixes how far
 * ahead the rival may get. After each base drive step the steering state moves targetX, and Pacing
 * sets the drive flag and top engine speed from the gap to host. Steering rests on three box
 * casts, whose distances decide the switches between running, turning and aligning. The remaining
 * code reacts to events: hits unlock attacks, while rank, emoji and revenge calls change child
 * nodes and materials.
 */
#include "world/motorcycle_ai.h"

#include <cmath>

#include "data/state/game_manager.h"
#include "data/tables/constant_template.h"
#include "data/tables/main_template.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/node.h"
#include "engine/core/random.h"
#include "engine/core/transform.h"
#include "engine/physics/physics_world.h"
#include "engine/render/mesh_renderer.h"
#include "engine/resources/material.h"
#include "engine/resources/resources.h"
#include "engine/tween/tween_shortcuts.h"
#include "ui/zp_utils.h"
#include "world/game_world_map.h"
#include "world/player.h"

using engine::Vec3;
namespace math = engine::math;

namespace {

// A null node gives a null renderer, so callers can pass the result of a failed Instantiate
// straight in.
engine::MeshRenderer* RendererOf(engine::Node* node) {
    return node ? node->GetComponentInChildren<engine::MeshRenderer>(true) : nullptr;
}

}  // namespace

MotorcycleAI* MotorcycleAI::Create(GameWorldMap* map, AITemplate* row) {
    if (!row) return nullptr;
    // Pick returns a pointer to a list entry, so both the pointer and the entry itself are checked
    // before the vehicle is used.
    MotorcycleTemplate* const* vehicle = engine::GlobalRandom().Pick(row->motorList);
    if (!vehicle || !*vehicle) {
        LOG_ERROR("world") << "rival " << row->key << ": no vehicle to ride";
        return nullptr;
    }
    MotorcycleAI* racer = Motorcycle::Create<MotorcycleAI>(*vehicle, row->motorLevel, map);
    if (racer) racer->InitAI(row);
    return racer;
}

void MotorcycleAI::Init(GameWorldMap* map) {
    Motorcycle::Init(map);
    groupID = 1;
    mForwardMask =
        static_cast<engine::LayerMask>(ZPUtils::NameToLayer({"Motor", "Vehicle", "Walker", "Obstacle"}));
    // The side casts also see Boundary and AccelerationRibbon, which therefore count as blocked
    // space to the left or right, but they do not see Obstacle, which is only looked for ahead.
    mSidewaysMask = static_cast<engine::LayerMask>(
        ZPUtils::NameToLayer({"Motor", "Vehicle", "Walker", "Boundary", "AccelerationRibbon"}));
    steeringFSM.Add(
        "running", nullptr, [this](LiteFSMState& s) { OnSteerRunning(s); }, nullptr);
    steeringFSM.Add(
        "turning", nullptr, [this](LiteFSMState& s) { OnSteerTurning(s); }, nullptr);
    steeringFSM.Add(
        "aligning", nullptr, [this](LiteFSMState& s) { OnSteerAligning(s); }, nullptr);
    // Starts the steering target at the racer's own x, so that it does not swerve before a
    // steering state has run.
    targetX = transform().position().x;

    const std::string badgePath = GameManager::GetText(kBadgeTextKey);
    engine::Resources* resources = engine::Resources::Of(engine());
    engine::Node* badge = resources ? resources->Instantiate(badgePath, node()) : nullptr;
    mRankBadge = RendererOf(badge);
    if (mRankBadge)
        mRankBadgeMaterial = &mRankBadge->material();
    else
        LOG_ERROR("world") << "rival " << name() << ": no rank badge at '" << badgePath << "'";

    float pursuitRange = 0.f;
    if (const ConstantTemplate* row = GameManager::config ? GameManager::config->constant : nullptr)
        pursuitRange = row->Pursuit_Range;
    // Pursuit ends at a share of the track: a length of 1000 with a range of 0.8 gives 800.
    // Without a map or constants the limit is 0, and Pacing then uses the pursuit formula only
    // while host is at negative z.
    mMaxPursuitPosition = map ? map->length * pursuitRange : 0.f;
}

void MotorcycleAI::InitAI(AITemplate* row) {
    if (!row) return;
    aiTemplate = row;
    mCastDistance = row->radarCastDistance;
    mPursuitDistance = row->pursuitDistance;
    mPursuitWidth = row->pursuitWidth;
    mSpeedScale = row->speedScale;
    mIdlingScale = row->idlingScale;
    mSprintScale = row->sprintScale;
    mBoxHalfSize = {0.5f, 10.f, 0.8f};

    engine::Random& random = engine::GlobalRandom();
    if (player) {
        if (WeaponTemplate* const* weapon = random.Pick(row->weaponList))
            player->SetWeapon(*weapon, row->weaponLevel);
        if (template_ && template_->needHat)
            if (HatTemplate* const* hat = random.Pick(row->hatList)) player->hat(*hat);
        if (template_)
            if (SuitTemplate* const* suit = random.Pick(template_->playerSkinTextureList))
                player->suit(*suit);
    }

    // One roll decides for the whole race whether this rival can ever strike: with
    // attackPossibility 30, a roll of 29 passes and 30 fails. A rival that passes may attack from
    // the start only if hurtToBeatBack is 0 or less; otherwise BeAttacked unlocks it.
    const int roll = random.Range(0, 100);
    mCanBeatBack = roll < row->attackPossibility;
    mCanAttack = mCanBeatBack && row->hurtToBeatBack <= 0;

    if (player)
        for (size_t i = 0; i < player->node()->childCount(); ++i)
            if (player->node()->child(i)->name() == "SkinMesh")
                mBodyRenderer = player->node()->child(i)->GetComponent<engine::MeshRenderer>();
}

// The allowed lead is counted from the starting gap, so host must be set before this call for the
// gap to count. A rival starting 8 ahead with a waitingDistance of 50 waits once it leads by more
// than 58; one starting 8 behind waits beyond 42.
void MotorcycleAI::Play() {
    Motorcycle::Play();
    steeringFSM.SetNextState("running");
    const Motorcycle* target = host.get();
    const float ahead = target ? transform().position().z - target->transform().position().z : 0.f;
    mWaitingDistance = (aiTemplate ? aiTemplate->waitingDistance : 0.f) + ahead;
}

void MotorcycleAI::Stop() {
    Motorcycle::Stop();
    if (mRankBadge) mRankBadge->SetEnabled(false);
    const Motorcycle* target = host.get();
    const bool farBehind =
        target && target->transform().position().z - transform().position().z > kStopBehindDistance;
    // Destroyed at the end of the frame either way: the map's own walk over its racers goes on.
    engine().Destroy(node(), farBehind ? 0.f : kStopLinger);
}

// Makes up the steering and pacing for a step the base drives here, with the fixed step length and
// in the same order as DriveStep.
void MotorcycleAI::LateUpdate() {
    // The base drives the step it finds undriven, and clears the mark.
    const bool due = stepUndriven();
    Motorcycle::LateUpdate();
    if (!due) return;
    steeringFSM.Update(engine().time().fixedDeltaTime());
    Pacing();
}

void MotorcycleAI::DriveStep(float dt) {
    Motorcycle::DriveStep(dt);
    steeringFSM.Update(dt);
    Pacing();
}

void MotorcycleAI::Pacing() {
    const Motorcycle* target = host.get();
    if (!target || target->isBeingDestroyed()) return;
    const Vec3 own = transform().position();
    const Vec3 other = target->transform().position();
    // Positive when this rival leads. Beyond the waiting distance the drive is cut and the engine
    // limit is left as it was, until host closes the gap again.
    const float a = own.z - other.z;
    if (a > mWaitingDistance) {
        drive = false;
        return;
    }
    drive = true;
    const float R = target->attribute ? target->attribute->mcf_max_rpm : target->mcf_max_rpm;
    // The strict test against mPursuitDistance also keeps the division below from ever seeing
    // zero.
    if (other.z < mMaxPursuitPosition && std::fabs(a) < mPursuitDistance &&
        std::fabs(own.x - other.x) < mPursuitWidth) {
        const float s = a > 0.f ? mIdlingScale : mSprintScale;
        // Blends from host's own limit at a gap of zero to the full scale at the edge of the
        // window, so the limit does not jump when the two pass each other. With R 1000, a sprint
        // scale of 1.2 and the rival behind by half of mPursuitDistance, the result is 1000 * (0.5
        // * 0.2 + 1) = 1100.
        mcf_max_rpm = R * (math::Clamp01(std::fabs(a) / mPursuitDistance) * (s - 1.f) + 1.f);
    } else {
        mcf_max_rpm = R * mSpeedScale;
    }
}

// --- Steering ---

float MotorcycleAI::BoxCast(const Vec3& direction, engine::LayerMask mask) {
    // The box is centred at a fixed height, not at the racer's: with a half height of 10 it spans
    // y from 0.25 to 20.25, so anything lower passes beneath it.
    const Vec3 p = transform().position();
    // The box stands in the racer itself, which it does not look for.
    auto hit = engine::PhysicsWorld::Of(engine()).BoxCast({p.x, 10.25f, p.z}, mBoxHalfSize, direction,
                                                          math::Identity(), mCastDistance, mask,
                                                          engine::QueryTriggers::Default, mainRigidbody);
    if (!hit) return kNothingHit;
    // The distance along the cast's own axis, from the racer.
    return direction.z != 0.f ? (hit->point.z - p.z) * direction.z : (hit->point.x - p.x) * direction.x;
}

float MotorcycleAI::forwardHitDistance() {
    return BoxCast(math::Forward(), mForwardMask);
}

float MotorcycleAI::leftHitDistance() {
    return BoxCast(-math::Right(), mSidewaysMask);
}

float MotorcycleAI::rightHitDistance() {
    return BoxCast(math::Right(), mSidewaysMask);
}

// Eases targetX back to the current x, which lets a leftover swerve die out. A blocked road is
// handled before edge drift, so the rival dodges first and aligns only when the way ahead is
// clear.
void MotorcycleAI::OnSteerRunning(LiteFSMState& state) {
    const float x = transform().position().x;
    targetX += (x - targetX) * math::Clamp01(state.TickTime);
    if (forwardHitDistance() < mCastDistance) {
        const float l = leftHitDistance();
        const float r = rightHitDistance();
        // Boxed in on both sides: straight on is the only way.
        if (l > 1.f || r > 1.f) {
            // Takes the roomier side; on a tie, such as both casts reporting kNothingHit, it turns
            // right.
            mTurnLeft = l > r;
            steeringFSM.SetNextState("turning");
        }
    } else if (std::fabs(x) > 3.5f) {
        // Heads back towards x = 0: at x = 4 it goes left. Entry needs |x| above 3.5 and 1.5 of
        // free room, while aligning ends at 3 or below 1, and these gaps keep the two states from
        // flickering.
        mTurnLeft = x > 0.f;
        const float side = mTurnLeft ? leftHitDistance() : rightHitDistance();
        if (side > 1.5f) steeringFSM.SetNextState("aligning");
    }
}

void MotorcycleAI::OnSteerTurning(LiteFSMState& state) {
    const float f = forwardHitDistance();
    if (f >= mCastDistance) {
        steeringFSM.SetNextState("running");
        return;
    }
    // The closer the obstacle, the harder the swerve. With a cast distance of 10 and a hit at 4,
    // the share is 6 / 10 = 0.6, or a shift of 3 once the time factor reaches 1. The floor of 0.3
    // keeps some shift when the obstacle is almost out of range.
    float b = std::max(mCastDistance - f, 0.3f) * math::Clamp01(2.f * state.TickTime) / mCastDistance;
    if (mTurnLeft) {
        // When the chosen side closes up, control returns to running, which measures both sides
        // afresh and may pick the other one.
        if (leftHitDistance() < 1.f) {
            steeringFSM.SetNextState("running");
            return;
        }
        b = -5.f * b;
    } else {
        if (rightHitDistance() < 1.f) {
            steeringFSM.SetNextState("running");
            return;
        }
        b = 5.f * b;
    }
    targetX = transform().position().x + b;
}

void MotorcycleAI::OnSteerAligning(LiteFSMState& state) {
    const float x = transform().position().x;
    if (std::fabs(x) > 3.f && forwardHitDistance() > mCastDistance) {
        targetX += ((mTurnLeft ? 3.f : -3.f) - targetX) * math::Clamp01(state.TickTime);
        const float side = mTurnLeft ? leftHitDistance() : rightHitDistance();
        if (side < 1.f) steeringFSM.SetNextState("running");
        return;
    }
    steeringFSM.SetNextState("running");
}

void MotorcycleAI::BeAttacked(Motorcycle* aggressor, const Vec3& hitPoint, int combo) {
    // A wreck takes nothing, so it counts nothing either.
    if (isDead() || HP <= 0) return;
    Motorcycle::BeAttacked(aggressor, hitPoint, combo);
    // A hit absorbed by fever or a shield counts too, since the base returns normally from it.
    // With hurtToBeatBack 3, the third hit sets mCanAttack.
    if (mCanBeatBack && aiTemplate) {
        ++mHurtTimes;
        if (mHurtTimes >= aiTemplate->hurtToBeatBack) mCanAttack = true;
    }
    if (HP > 0) return;
    if (mRankBadge) mRankBadge->SetEnabled(false);
    engine().Destroy(node(), kDeathLinger);
}

// --- Badge, emoji and revenge mark ---

void MotorcycleAI::OnRankChanged() {
    if (!mRankBadge) return;
    if (rank == 0) {
        mRankBadge->SetEnabled(false);
        return;
    }
    // The badge texture is a grid of two columns: rank 3 gives column 1 and row 1, so the offset
    // is (0.36, -0.125).
    mRankBadge->SetEnabled(true);
    if (mRankBadgeMaterial)
        mRankBadgeMaterial->SetMainTextureOffset(
            {static_cast<float>(rank % 2) * 0.36f, static_cast<float>(rank / 2) * -0.125f});
}

void MotorcycleAI::ShowEmoji(bool happy) {
    if (mRevengedMark) return;
    engine::Node* emoji = mEmoji.get();
    if (!emoji) {
        engine::Resources* resources = engine::Resources::Of(engine());
        emoji = resources ? resources->Instantiate(kEmojiPath, node()) : nullptr;
        if (!emoji) {
            LOG_ERROR("world") << "rival " << name() << ": no emoji at '" << kEmojiPath << "'";
            return;
        }
        emoji->transform().SetLocalScale(Vec3(0.f));
        mEmoji = emoji;
        engine::MeshRenderer* renderer = RendererOf(emoji);
        mEmojiMaterial = renderer ? &renderer->material() : nullptr;
    }
    // Stops the tweens of an earlier call, whose delayed shrink would otherwise hide the new emoji
    // too soon. The node is kept at scale 0 between calls and reused.
    engine::Tweens::Of(engine()).Kill(engine::TweenId(emoji));
    engine::tween::Scale(emoji, 1.f, 0.3f).SetEase(engine::Ease::OutBack).SetUnscaled();
    engine::tween::Scale(emoji, 0.f, 0.1f).SetEase(engine::Ease::Linear).SetDelay(1.f).SetUnscaled();
    engine::Random& random = engine::GlobalRandom();
    const int i = random.Range(0, 4);
    const int j = random.Range(0, 2);
    // The mood picks the half of the sheet and the two rolls pick the picture: happy with i = 2
    // and j = 1 gives (0.5, -0.75).
    if (mEmojiMaterial)
        mEmojiMaterial->SetMainTextureOffset(
            {static_cast<float>(i) * 0.25f, (happy ? -0.5f : 0.f) - static_cast<float>(j) * 0.25f});
}

void MotorcycleAI::MarkRevenged() {
    // Marked whenever it is not: a rival unmarked and marked again shows the mark again.
    if (mRevengedMark) return;
    engine::Resources* resources = engine::Resources::Of(engine());
    engine::Node* mark = resources ? resources->Instantiate(kRevengedPath, node()) : nullptr;
    if (!mark) {
        LOG_ERROR("world") << "rival " << name() << ": no revenge mark at '" << kRevengedPath << "'";
        return;
    }
    mRevengedMark = mark;
    mark->transform().SetLocalScale(Vec3(0.f));
    engine::tween::Scale(mark, 1.f, 0.3f).SetEase(engine::Ease::OutBack);
    SetBodyColor(0.63f, 0.5f, 0.f, 0.85f);
}

void MotorcycleAI::UnmarkRevenged() {
    engine::Node* mark = mRevengedMark.get();
    if (!mark) return;
    engine().Destroy(mark);
    // Drops the handle at once, so that ShowEmoji and MarkRevenged stop seeing a mark without
    // waiting for its node to go.
    mRevengedMark.reset();
    SetBodyColor(1.f, 1.f, 0.f, 0.f);
}

void MotorcycleAI::SetBodyColor(float r, float g, float b, float a) {
    if (mBodyRenderer) mBodyRenderer->material().SetColor(engine::Color(r, g, b, a));
}
