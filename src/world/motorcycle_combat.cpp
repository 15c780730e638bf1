// The racer's fighting: the automatic attack, target detection, where strokes and shots land, the
// damage taken, the one-hit shield, the smoke of a damaged vehicle and the wreck.
#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

#include "data/state/game_manager.h"
#include "data/tables/constant_template.h"
#include "data/tables/main_template.h"
#include "data/tables/weapon_attribute_template.h"
#include "data/tables/weapon_template.h"
#include "engine/anim/animator.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/transform.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "ui/sample_sound2d.h"
#include "world/game_world_map.h"
#include "world/motorcycle.h"
#include "world/player.h"

using engine::Vec3;
namespace math = engine::math;

namespace {

// A multi-target stroke strikes at most this many racer colliders.
constexpr size_t kMaxStrokeColliders = 8;

// Compares through the live pointer; a handle whose racer is gone yields null and so matches no
// living racer.
bool SameRacer(const engine::Weak<Motorcycle>& a, const Motorcycle* b) {
    return a.get() == b;
}

}  // namespace

// --- Attacking ---

void Motorcycle::AutomaticAttack(float dt) {
    // The buffer is time spent with a target in reach: it fills while one is detected and drains
    // at the same rate, down to 0, while none is. With attackBufferTime 0.5 and steps of 0.25, two
    // steps fill it and the third attacks. Nothing changes while the rider cannot attack, so a
    // full buffer survives the stroke.
    if (!mCanAttack || !mIsPlaying || !player || !player->weapon || !player->CanAttack()) return;
    if (Motorcycle* target = DetectAttackTarget()) {
        // The buffer is not spent by an attack: a rival that stays in reach is struck again as soon as
        // the rider is ready.
        if (mAttackBuffer >= player->weapon->attackBufferTime)
            Attack(target);
        else
            mAttackBuffer += dt;
    } else if (mAttackBuffer > 0.f) {
        mAttackBuffer = std::max(mAttackBuffer - dt, 0.f);
    }
}

namespace {

// Whether the segment from a to b may touch the box (grown a little, so that rounding errs toward yes).
bool SegmentMayMeet(const Vec3& a, const Vec3& b, const engine::Bounds& box) {
    // Clips the segment against the box one axis at a time, with positions as fractions from 0 at
    // a to 1 at b. If x runs from 0 to 4 and the box covers 1 to 3, that axis leaves 0.25 to 0.75;
    // the segment misses as soon as the ranges of the axes no longer overlap.
    const Vec3 lo = box.min() - Vec3(1e-3f), hi = box.max() + Vec3(1e-3f);
    const Vec3 d = b - a;
    float enter = 0.f, leave = 1.f;
    for (int i = 0; i < 3; ++i) {
        // A segment that hardly moves along this axis would divide by nearly zero, so it is enough
        // to check that it starts between the two faces.
        if (std::fabs(d[i]) < 1e-9f) {
            if (a[i] < lo[i] || a[i] > hi[i]) return false;
            continue;
        }
        float t0 = (lo[i] - a[i]) / d[i], t1 = (hi[i] - a[i]) / d[i];
        if (t0 > t1) std::swap(t0, t1);
        enter = std::max(enter, t0);
        leave = std::min(leave, t1);
        if (enter > leave) return false;
    }
    return true;
}

}  // namespace

// A cheap filter before the physics casts. It must err towards true: a needless true costs a few
// casts, but a wrong false would hide a rival from DetectAttackTarget. That is why an absent map,
// rider or bounding box answers true.
bool Motorcycle::EnemyMayBeInReach(const Vec3& origin) const {
    const GameWorldMap* map = gameWorldMap.get();
    if (!map || !player) return true;
    // The box around all the detection lines: a racer's box a metre clear of it meets none of them
    // (a margin no rounding of the line test can bridge), so its lines are not tried one by one.
    Vec3 reachLo = origin, reachHi = origin;
    for (const Vec3& offset : player->attackDetectDirections) {
        reachLo = glm::min(reachLo, origin + offset);
        reachHi = glm::max(reachHi, origin + offset);
    }
    reachLo -= Vec3(1.f);
    reachHi += Vec3(1.f);
    for (const Motorcycle* other : map->players()) {
        if (other == this || other->groupID == groupID || !other->mainRigidbody) continue;
        const std::optional<engine::Bounds> box = other->mainRigidbody->queryBounds();
        if (!box) return true;
        const Vec3 lo = box->min(), hi = box->max();
        // Two boxes are apart if they are apart on a single axis, so one failed comparison is
        // enough to skip this racer.
        if (hi.x < reachLo.x || hi.y < reachLo.y || hi.z < reachLo.z || lo.x > reachHi.x ||
            lo.y > reachHi.y || lo.z > reachHi.z)
            continue;
        for (const Vec3& offset : player->attackDetectDirections)
            if (SegmentMayMeet(origin, origin + offset, *box)) return true;
    }
    return false;
}

Motorcycle* Motorcycle::DetectAttackTarget() {
    if (!player) return nullptr;
    // The start point follows the rider's transform, but the offsets are added along world axes
    // and do not turn with the rider.
    const Vec3 origin = player->transform().TransformPoint({0.f, 0.5f, 0.f});
    // Most frames no rival is near: the casts could only come back empty.
    if (!EnemyMayBeInReach(origin)) return nullptr;
    // The order of attackDetectDirections is the priority: the first line to find a rival wins,
    // even if a later line would find a nearer one.
    for (const Vec3& offset : player->attackDetectDirections)
        if (Motorcycle* target = Linecast(origin, origin + offset)) return target;
    return nullptr;
}

// Judges only the one hit the cast reports, so a racer of the same group in the way ends the line
// without a target. The hit is written only when a rival is returned; otherwise the caller's value
// stays untouched.
Motorcycle* Motorcycle::Linecast(const Vec3& origin, const Vec3& destination, engine::RaycastHit* hit) {
    auto found = engine::PhysicsWorld::Of(engine()).Linecast(origin, destination, mRacerMask);
    if (!found || !found->rigidbody) return nullptr;
    auto* racer = found->rigidbody->GetComponent<Motorcycle>();
    if (!racer || racer->groupID == groupID) return nullptr;
    if (hit) *hit = *found;
    return racer;
}

// Starts the stroke but deals no damage: the rider reports the blow through the callback, which
// runs OnAttackHit. Target and side are stored for that moment, so the side is the one seen at the
// start, even if the target has crossed over since. Equal x counts as left.
void Motorcycle::Attack(Motorcycle* target) {
    if (!player) return;
    mAttackTarget = target;
    mAttackRight = target && target->transform().position().x - transform().position().x > 0.f;
    onTriggerAttack.Raise();
    player->Attack(target, [this](int combo) { OnAttackHit(combo); });
}

void Motorcycle::OnAttackHit(int combo) {
    if (mDead || !player || !player->weapon || !player->weaponAttribute) return;
    const WeaponTemplate* weapon = player->weapon;
    // Weapons other than sticks strike the stored target without testing reach again; the target
    // only has to be alive and have a rider.
    if (weapon->type != WeaponType::stick) {
        Motorcycle* target = mAttackTarget.get();
        if (!target || target->isDead() || target->HP <= 0 || !target->player) return;
        const Vec3 p = target->player->spinePoint ? target->player->spinePoint->transform().position()
                                                  : target->player->transform().position();
        const Vec3 q =
            player->spinePoint ? player->spinePoint->transform().position() : player->transform().position();
        const Vec3 d = q - p;
        const float length = glm::length(d);
        // Unit vector from the target to the attacker, which puts the contact point 0.3 off the
        // target's spine on the attacker's side. When the two points coincide it stays zero, which
        // avoids a division by zero.
        const Vec3 u = length > 1e-5f ? d / length : Vec3(0.f);
        target->BeAttacked(this, p + u * 0.3f, combo);
        return;
    }

    engine::Transform& ref = player->attackRefPoint->transform();
    const float r = player->weaponAttribute->attackDistance;
    if (weapon->attackMultipleTargets) {
        // The cap counts colliders, not racers, so one rival with several colliders in reach uses
        // up several of the 8 places.
        const auto colliders = engine::PhysicsWorld::Of(engine()).OverlapSphere(
            ref.position(), r, mRacerMask, engine::QueryTriggers::Ignore, kMaxStrokeColliders);
        // Racers carry several body colliders: each racer in reach is struck once per stroke.
        std::vector<engine::Weak<Motorcycle>> struck;
        for (engine::Collider* collider : colliders) {
            auto* racer = collider->node()->GetComponentInParent<Motorcycle>();
            if (!racer || racer->groupID == groupID) continue;
            if (std::any_of(struck.begin(), struck.end(),
                            [racer](const auto& s) { return SameRacer(s, racer); }))
                continue;
            struck.emplace_back(racer);
        }
        // Blows are dealt only after the collider walk, because a deadly one runs Death, which
        // destroys colliders. The zero point tells BeAttacked that there is no place of contact.
        for (const auto& racer : struck)
            if (Motorcycle* victim = racer.get()) victim->BeAttacked(this, Vec3(0.f), combo);
        return;
    }

    const float s = mAttackRight ? 1.f : -1.f;
    // Sweeps a fan of eight lines on the struck side, from 30 degrees off the reference point's
    // forward axis to 135, partly behind it. With r = 2 on the right, 90 degrees ends at (2, 0, 0)
    // and 135 at about (1.41, 0, -1.41). The first line to find a rival ends the stroke, so those
    // further forward take precedence.
    for (int a = 30; a <= 135; a += 15) {
        const float rad = static_cast<float>(a) * math::kDeg2Rad;
        engine::RaycastHit hit;
        Motorcycle* victim = Linecast(
            ref.position(), ref.TransformPoint({s * r * std::sin(rad), 0.f, r * std::cos(rad)}), &hit);
        if (!victim) continue;
        victim->BeAttacked(this, hit.point, combo);
        // A bare-handed blow shoves both riders apart.
        if (weapon->modelPath.empty()) targetX += mAttackRight ? -1.5f : 1.5f;
        return;
    }
}

// --- Taking hits ---

void Motorcycle::BeAttacked(Motorcycle* aggressor, const Vec3& hitPoint, int combo) {
    // A wreck takes no second hit in the frame it is wrecked (another collider, a grenade, traffic).
    if (mDead || HP <= 0) return;
    if (!aggressor) {
        LOG_ERROR("world") << "racer " << name() << ": a hit without its aggressor is ignored";
        return;
    }
    const float ax = aggressor->transform().position().x;
    const float vx = transform().position().x;
    const WeaponTemplate* w = aggressor->player ? aggressor->player->weapon : nullptr;

    // The weapon's effect is played before the fever and shield checks, so a blocked blow still
    // shows where it landed.
    if (w && !w->hitEffect.empty()) {
        if (engine::Node* effect = GameManager::PlayITOEffect(w->hitEffect, mChassis, 1.f)) {
            // A multi-target stroke has no point of contact: its effect stays on the chassis.
            if (w->hitEffectToHead && player && player->hatMountPoint)
                effect->transform().SetPosition(player->hatMountPoint->transform().position());
            else if (hitPoint != Vec3(0.f))
                effect->transform().SetPosition(hitPoint);
        }
    }
    // Fever is tested before the shield, so a hit during fever does not use the shield up.
    // Listeners are told in both cases, although HP is unchanged.
    if (isFever) {
        onBeAttacked.Raise(this, aggressor, combo);
        return;
    }
    if (mHasShield) {
        ExpendShield();
        onBeAttacked.Raise(this, aggressor, combo);
        return;
    }
    if (player) player->InterruptAttack(true);
    const int atk =
        aggressor->player && aggressor->player->weaponAttribute ? aggressor->player->weaponAttribute->ATK : 0;
    // HP stops at 0: 30 HP against an ATK of 50 leaves 0, not -20. Listeners are then called
    // before Death, so on a fatal hit they see HP at 0 while mDead is still false.
    HP = std::max(HP - atk, 0);
    SampleSound2D::PlayEffect("1007");
    onBeAttacked.Raise(this, aggressor, combo);
    if (HP <= 0) {
        // The wreck is thrown away from the attacker: one on the left, with the smaller x, gives
        // +2.
        Death(ax - vx < 0.f ? 2.f : -2.f);
        return;
    }
    Vec3 v = mainRigidbody ? mainRigidbody->velocity() * 0.85f : Vec3(0.f);
    // An empty modelPath means a bare-handed blow: the victim loses control and is thrown sideways
    // at 12 away from the attacker, whose own targetX is shifted in OnAttackHit. Armed blows leave
    // the reaction to the rider's Hurt. Either way the victim keeps 85% of its speed, so 40
    // becomes 34.
    if (w && w->modelPath.empty()) {
        mainFSM.SetNextState("outControl");
        if (player && player->animator) player->animator->Play("drive", 0);
        v.x += ax - vx > 0.f ? -12.f : 12.f;
    } else if (player) {
        player->Hurt(ax - vx > 0.f, v);
    }
    if (mainRigidbody) mainRigidbody->SetVelocity(v);
    PlayBrokenEffect();
}

// Damage with no racer behind it: listeners receive a null aggressor and combo 0 and must cope
// with both. There is no side to be pushed from, so a fatal hit passes 0 as the sideways kick.
void Motorcycle::BeAttacked(int ATK) {
    if (mDead || HP <= 0) return;
    if (isFever) {
        onBeAttacked.Raise(this, nullptr, 0);
        return;
    }
    if (mHasShield) {
        ExpendShield();
        onBeAttacked.Raise(this, nullptr, 0);
        return;
    }
    if (player) player->InterruptAttack(true);
    HP = std::max(HP - ATK, 0);
    SampleSound2D::PlayEffect("1007");
    onBeAttacked.Raise(this, nullptr, 0);
    if (HP <= 0) {
        Death(0.f);
        return;
    }
    const Vec3 v = mainRigidbody ? mainRigidbody->velocity() * 0.85f : Vec3(0.f);
    if (player) player->Hurt(false, v);
    if (mainRigidbody) mainRigidbody->SetVelocity(v);
    PlayBrokenEffect();
}

void Motorcycle::AppendShield() {
    // Shields do not stack: a second one is ignored while the first is held.
    if (mHasShield) return;
    mHasShield = true;
    mShieldEffect = GameManager::PlayITOEffect("shieldrotating", node(), 0.f);
}

void Motorcycle::ExpendShield() {
    if (!mHasShield) return;
    mHasShield = false;
    // The effect is held by a weak handle and may already be gone, so it is destroyed only if it
    // still exists.
    if (engine::Node* effect = mShieldEffect.get()) engine().Destroy(effect);
    mShieldEffect = nullptr;
    GameManager::PlayITOEffect("shieldbroken", node(), 2.f);
    SampleSound2D::PlayEffect("1034");
}

void Motorcycle::PlayBrokenEffect() {
    if (mHasBrokenEffect || !template_) return;
    // Only vehicles with an engine smoke.
    if (template_->type != VehicleType::kart && template_->type != VehicleType::motor) return;
    const ConstantTemplate* row = GameManager::config ? GameManager::config->constant : nullptr;
    const float ratio = row ? row->Motorcycle_BrokenEffect_HP_Ratio : 0.f;
    // The smoke starts strictly below the ratio: at 0.3, a share of 0.29 starts it and 0.3 does
    // not. Without constants the ratio is 0, so a share of zero or more never starts it.
    if (!(HPProgress() < ratio)) return;
    mHasBrokenEffect = true;
    mBrokenEffect = GameManager::PlayITOEffect("SmokeDarkSoftTrail", node(), 0.f);
}

// --- The wreck ---

void Motorcycle::Death(float offsetX) {
    if (mDead) return;
    // Set before anything else, so that a call coming back here during the teardown returns at
    // once.
    mDead = true;
    HP = 0;
    SampleSound2D::PlayEffect("1008");
    if (player) player->HideCrown();
    engine::Node* self = node();
    // Read while the main body still exists; the chassis and the rider both carry on with this
    // speed after that body is destroyed.
    const Vec3 velocity = mainRigidbody ? mainRigidbody->velocity() : Vec3(0.f);

    if (mChassis && mChassis != self) {
        if (auto* collider = mChassis->GetComponent<engine::Collider>()) collider->SetEnabled(true);
        auto* body = mChassis->AddComponent<engine::Rigidbody>();
        body->SetDrag(0.3f);
        body->SetMass(200.f);
        body->SetInterpolation(engine::RigidbodyInterpolation::Interpolate);
        body->SetVelocity(velocity);
        // The kick is applied above and behind the chassis origin, so it tips the wreck over as
        // well as lifting it.
        body->AddForceAtPosition({offsetX, 9.f, 3.f},
                                 mChassis->transform().TransformPoint({0.f, 0.3f, -1.5f}),
                                 engine::ForceMode::VelocityChange);
        // A kart's wheels are made children of the chassis, so that they tumble with it instead of
        // staying with the racer's node.
        if (isKart())
            for (engine::Node* wheel : {mFrontWheel, mFrontWheelR, mRearWheel, mRearWheelR})
                if (wheel) wheel->SetParent(mChassis, true);
    }
    if (player) {
        // Puts the rider directly under the racer's node before its own death runs, so the flying
        // chassis does not drag it along.
        player->node()->SetParent(self, true);
        player->ExcuteDeath(velocity);
    }

    if (mBodyCollider) {
        std::vector<engine::Collider*> colliders;
        mBodyCollider->GetComponentsInChildren<engine::Collider>(colliders, true);
        for (engine::Collider* collider : colliders)
            engine().Destroy(collider);
    }
    if (engine::Node* accelerate = self->FindDeep("accelerate")) engine().Destroy(accelerate);
    for (engine::WheelCollider* wheel : {rearWheelCollider, frontWheelCollider})
        if (wheel) engine().Destroy(wheel->node());
    if (mainRigidbody) engine().Destroy(mainRigidbody);
    // Removes only this component. The node stays, with the rider under it, until someone else
    // destroys it, as MotorcycleAI::BeAttacked does after a delay.
    engine().Destroy(this);
}
