// The racer's looks: lean, wheel spin, kart bob, ground marks, tyre traces, trails and tyre effects.
#include <cmath>

#include "data/state/game_manager.h"
#include "engine/anim/animator.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/transform.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/line_renderer.h"
#include "engine/render/particle_system.h"
#include "engine/resources/resources.h"
#include "ui/sample_sound2d.h"
#include "world/map_element_slow_zone.h"
#include "world/motorcycle.h"
#include "world/player.h"
#include "world/world_layers.h"

using engine::Vec3;
namespace math = engine::math;

namespace {

// The z of math::EulerAngles, op for op, without the x and y it would work out and drop: the roll of
// a rotation in degrees, in [0, 360).
float RollDegrees(const engine::Quat& rotation) {
    // glm matrices are indexed column first, so m[2][1] is the second row of the third column. The
    // quaternion is normalized beforehand because one drifted off unit length would scale every
    // entry read below.
    const glm::mat3 m = glm::mat3_cast(glm::normalize(rotation));
    const float sx = math::Clamp(-m[2][1], -1.f, 1.f);
    // Close to a pitch of ±90 degrees both atan2 arguments shrink to nearly nothing and their
    // ratio is noise, so the roll is taken as 0 there.
    const float z = std::fabs(sx) < 0.9999f ? std::atan2(m[0][1], m[1][1]) : 0.f;
    float d = std::fmod(z * math::kRad2Deg, 360.f);
    // fmod keeps the sign of its input: a roll of -10 becomes 350 here.
    if (d < 0.f) d += 360.f;
    // A tiny negative roll plus 360 can round to exactly 360 in float; this keeps the upper bound
    // exclusive.
    if (d >= 360.f) d -= 360.f;
    return d;
}

}  // namespace

// The sideways speed sets the wanted lean a, and the chassis moves part of the way there each
// frame. The rider and horse animators get the angle actually reached, not the wanted one, so they
// follow the eased motion. With a sensitivity of 2, a limit of 30 and v.x of 10, a is 20; a
// non-horse chassis settles at a roll of -20 and turnValue at 20 / 30, about 0.67.
void Motorcycle::Aligning(float dt) {
    const Vec3 v = mainRigidbody ? mainRigidbody->velocity() : Vec3(0.f);
    const float a = math::Clamp(v.x * mcf_yaw_sensitivity, -mcf_max_yaw_angle, mcf_max_yaw_angle);
    const float k = dt * 8.f;
    float angle = 0.f;
    engine::Transform& chassis = mChassis->transform();
    if (!isHorse()) {
        chassis.SetLocalRotation(math::Slerp(chassis.localRotation(), math::Euler({0.f, a * 0.25f, -a}), k));
        // Already in [0, 360): taking it modulo 360 again would change no bit.
        angle = RollDegrees(chassis.localRotation());
        // Folds the roll into (-180, 180] so that it carries a sign: a lean of -20 comes back from
        // RollDegrees as 340 and would otherwise read as a huge turn.
        if (angle > 180.f) angle -= 360.f;
        if (angle <= -180.f) angle += 360.f;
    } else {
        // The horse's lean is eased as a plain number in mHorseYaw, not read back from the
        // chassis, which shows just a quarter of it. Clamp01 stops a long frame from overshooting:
        // a dt of 0.2 gives k = 1.6, used as 1.
        mHorseYaw += math::Clamp01(k) * (a - mHorseYaw);
        chassis.SetLocalEulerAngles({0.f, mHorseYaw * 0.25f, -mHorseYaw * 0.25f});
        angle = mHorseYaw;
    }
    // A zero limit would divide by zero, so it counts as no turn.
    const float turnValue = mcf_max_yaw_angle != 0.f ? -angle / mcf_max_yaw_angle : 0.f;
    if (player) player->aniTurnValue(turnValue);
    if (mHorseAnimator) mHorseAnimator->SetFloat("TurnValue", -turnValue);

    if (isKart()) {
        const float t = static_cast<float>(GameTime());
        // The sine is shifted to 0..2, so the body bobs upward from its rest height and never
        // below it. The height grows with forward speed: at v.z = 20 the peak is 2 * 20 * 0.0015 =
        // 0.06, and a standing kart stays level.
        chassis.SetLocalPosition({0.f, (std::sin(12.f * t) + 1.f) * std::fabs(v.z) * 0.0015f, 0.f});
        // A positive turn shifts this wheel and a negative one shifts the other, by 0.15 at a
        // turnValue of 1 or -1. The offset is added to the stored rest position, so it does not
        // build up from frame to frame.
        if (mRearWheelR)
            mRearWheelR->transform().SetLocalPosition(mRearWheelRLocal +
                                                      Vec3(std::max(turnValue * 0.15f, 0.f), 0.f, 0.f));
        if (mRearWheel)
            mRearWheel->transform().SetLocalPosition(mRearWheelLocal +
                                                     Vec3(std::min(turnValue * 0.15f, 0.f), 0.f, 0.f));
    }

    if (mFrontWheel && frontWheelCollider)
        mFrontWheel->transform().Rotate({frontWheelCollider->rpm() * dt, 0.f, 0.f});
    if (mRearWheel && rearWheelCollider)
        mRearWheel->transform().Rotate({rearWheelCollider->rpm() * dt, 0.f, 0.f});
    // The second wheel of each axle copies the finished rotation, so this must come after the
    // Rotate calls above.
    if (mFrontWheelR && mFrontWheel)
        mFrontWheelR->transform().SetLocalRotation(mFrontWheel->transform().localRotation());
    if (mRearWheelR && mRearWheel)
        mRearWheelR->transform().SetLocalRotation(mRearWheel->transform().localRotation());
}

// Picks the tyre effect and the drag from what the rear wheel rolls on. hit.collider is read only
// when grounded. A wheel at 1 rpm or less, or turning backwards, gets no effect and no extra drag.
void Motorcycle::UpdateSurface(bool grounded, const engine::WheelHit& hit) {
    float extra = 0.f;
    const float rpm = rearWheelCollider ? rearWheelCollider->rpm() : 0.f;
    if (grounded && rpm > 1.f) {
        const int layer = hit.collider->layer();
        if (layer == WorldLayers::kRoad) {
            PlayTireEffect(defaultTireEffectName, "");
        } else if (layer == WorldLayers::kSlowZone) {
            if (auto* zone = hit.collider->node()->GetComponentInParent<MapElementSlowZone>()) {
                extra = zone->drag;
                PlayTireEffect(zone->ITOEffectName, zone->TriggerSoundKey);
            } else {
                StopTireEffect();
            }
        } else {
            StopTireEffect();
        }
    } else {
        StopTireEffect();
    }
    // A stopped racer keeps the drag it was stopped with.
    if (mIsPlaying && mainRigidbody) mainRigidbody->SetDrag(kRoadDrag + extra);
}

// friction is an output for the caller and is reset on each call; it turns true only for a
// grounded racer that is not a horse and slips sideways by more than 0.01.
void Motorcycle::UpdateMarks(bool grounded, const engine::WheelHit& hit, bool& friction) {
    friction = false;
    if (!grounded) {
        // Forgetting the contacts in the air makes the first mark after landing start at the
        // landing point, not stretch back to the take-off.
        mOnGroundLastFrame.assign(mOnGroundLastFrame.size(), false);
        mContactValid.assign(mContactValid.size(), false);
        return;
    }
    const bool stamps =
        !onStepGround.empty() && template_ && !template_->stampBrush.empty() && template_->stampSize > 0;
    if (isHorse()) {
        if (mHorseAnimator) mHorseAnimator->SetBool("Jumping", false);
        if (!stamps) return;
        const double now = GameTime();
        for (int i = 0; i < 4; ++i) {
            if (!mFeet[i]) continue;
            const Vec3 foot = mFeet[i]->transform().position();
            // Height is tested in world space. The interval keeps a hoof resting on the ground
            // from stamping again on each frame; start and end are the same point, so the mark is
            // a single print.
            if (foot.y < 0.03f && now - mFeetLastHit[i] > kHoofInterval) {
                onStepGround.Raise(foot, foot, template_->stampSize, template_->stampBrush);
                mFeetLastHit[i] = now;
            }
        }
        return;
    }
    friction = std::fabs(hit.sidewaysSlip) > 0.01f;
    for (size_t i = 0; i < mRealRearWheels.size(); ++i) {
        // Without slip the point feeds no trace or trail, only a mark; a wheel this far behind where
        // marks are painted from would paint off the texture, so the ray under it is not cast. The
        // next mark starts afresh, behind the texture's near edge and the camera.
        const bool paints = stamps && mRealRearWheels[i]->transform().position().z >= marksFromZ - kMarkReach;
        if (!friction && !paints) {
            mContactValid[i] = false;
            mOnGroundLastFrame[i] = false;
            continue;
        }
        // Saved before the slot is overwritten, since the new mark runs from here to the new
        // point.
        const Vec3 prev = mContactPoints[i];
        Vec3 point;
        mContactValid[i] = CalcRearWheelContactPoint(mRealRearWheels[i], point);
        if (!mContactValid[i]) {
            mOnGroundLastFrame[i] = false;
            continue;
        }
        mContactPoints[i] = point;
        // Consecutive contacts join into a strip: points at z = 10 and then 10.4 paint from 10 to
        // 10.4. After a gap the start equals the end.
        if (stamps)
            onStepGround.Raise(mOnGroundLastFrame[i] ? prev : point, point, template_->stampSize,
                               template_->stampBrush);
        mOnGroundLastFrame[i] = true;
    }
}

// Casts 2 units along the downward axis of the wheel's parent, or of the racer's node if there is
// none, so the ray tilts with it. On a miss, point is left as it was.
bool Motorcycle::CalcRearWheelContactPoint(engine::Node* wheel, Vec3& point) {
    engine::Node* parent = mRearWheelParent ? mRearWheelParent : node();
    const Vec3 d = -parent->transform().up();
    auto hit =
        engine::PhysicsWorld::Of(engine()).Raycast(wheel->transform().position(), d, 2.f, mWheelContactMask);
    if (!hit) return false;
    // Backs off along the ray by 0.025, so what is drawn there lies slightly above the surface.
    point = hit->point - d * 0.025f;
    return true;
}

// Each wheel slot holds at most one growing line. The first slipping call creates it and later
// ones append to it. When slip ends, the line is left to linger and the slot is emptied, so the
// next slip draws a separate line.
void Motorcycle::PlayTireTrace(bool friction, const Vec3& point, size_t i) {
    engine::LineRenderer* trace = mTireTraces[i].get();
    if (!friction) {
        if (trace) engine().Destroy(trace->node(), kTireTraceLinger);
        mTireTraces[i] = nullptr;
        return;
    }
    if (!trace) {
        engine::Resources* resources = engine::Resources::Of(engine());
        engine::Node* made = resources && template_ && !template_->tireTrace.empty()
                                 ? resources->Instantiate(template_->tireTrace, nullptr)
                                 : nullptr;
        trace = made ? made->GetComponentInChildren<engine::LineRenderer>(true) : nullptr;
        if (!trace) return;
        // Drops any points the prefab was authored with, which would otherwise join the first
        // contact.
        trace->SetPositionCount(0);
        mTireTraces[i] = trace;
    }
    trace->SetPositionCount(trace->positionCount() + 1);
    trace->SetPosition(trace->positionCount() - 1, point);
}

void Motorcycle::PlayTrailEffect(bool friction, const Vec3& point, size_t i) {
    engine::ParticleSystem* trail = i < mTrails.size() ? mTrails[i].get() : nullptr;
    if (!trail) return;
    if (friction) {
        trail->transform().SetPosition(point);
        if (!trail->isPlaying()) trail->Play();
    } else if (trail->isPlaying()) {
        trail->Stop();
    }
}

// Asking again for the effect already playing returns at once, so UpdateSurface can call this
// repeatedly and the sound is started once per change of effect.
void Motorcycle::PlayTireEffect(const std::string& effectName, const std::string& soundKey) {
    if (effectName == mTireEffectPlaying) return;
    StopTireEffect();
    if (effectName.empty()) return;
    engine::ParticleSystem* system = nullptr;
    auto cached = mTireEffects.find(effectName);
    if (cached != mTireEffects.end()) {
        system = cached->second.get();
    } else {
        engine::Node* effect = GameManager::PlayITOEffect(effectName, node(), 0.f);
        system = effect ? effect->GetComponentInChildren<engine::ParticleSystem>(true) : nullptr;
        // A null is stored as well, so an effect that gave no particle system is not requested
        // again.
        mTireEffects[effectName] = system;
    }
    if (!system) return;
    system->Play();
    mTireEffectPlaying = effectName;
    if (!soundKey.empty()) SampleSound2D::PlayEffect(soundKey);
}

// Harmless with nothing playing: PlayTireEffect never stores an empty name, so the lookup finds no
// entry.
void Motorcycle::StopTireEffect() {
    auto playing = mTireEffects.find(mTireEffectPlaying);
    if (playing != mTireEffects.end())
        if (engine::ParticleSystem* system = playing->second.get()) system->Stop(true);
    mTireEffectPlaying.clear();
}
