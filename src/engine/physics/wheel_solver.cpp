// The ray wheels: ground, suspension and tyre grip, solved before each Bullet step.
#include <algorithm>
#include <cmath>

#include "engine/core/log.h"
#include "engine/core/node.h"
#include "engine/physics/physics_internal.h"

namespace engine {

namespace {

struct WheelContact {
    WheelCollider* wheel = nullptr;
    ColliderSlot* ground = nullptr;
    btVector3 point{0, 0, 0}, normal{0, 1, 0}, up{0, 1, 0};
    float load = 0.f;  // suspension impulse this step
};

// A wheel's ray hit before the suspension is solved.
struct Probe {
    WheelCollider* wheel = nullptr;
    ColliderSlot* ground = nullptr;
    btVector3 point{0, 0, 0}, normal{0, 1, 0}, up{0, 1, 0};
    float length = 0.f, compression = 0.f, massN = 0.f, load = 0.f;
};

// How much a unit impulse at rel along dir changes the body's speed there, freezes included.
float InvMassAlong(const btRigidBody& rb, const btVector3& rel, const btVector3& dir) {
    btVector3 linear = dir * rb.getLinearFactor() * rb.getInvMass();
    btVector3 angular = (rb.getInvInertiaTensorWorld() * rel.cross(dir)) * rb.getAngularFactor();
    return dir.dot(linear + angular.cross(rel));
}

btVector3 VelocityAt(const btRigidBody& rb, const btVector3& p) {
    return rb.getVelocityInLocalPoint(p - rb.getCenterOfMassPosition());
}

btRigidBody* GroundBody(const ColliderSlot* ground) {
    return ground && ground->owner && ground->owner->rb ? ground->owner->rb.get() : nullptr;
}

btVector3 GroundVelocity(const ColliderSlot* ground, const btVector3& p) {
    const btRigidBody* rb = GroundBody(ground);
    return rb ? VelocityAt(*rb, p) : btVector3(0, 0, 0);
}

void Push(btRigidBody& rb, const btVector3& impulse, const btVector3& p, const ColliderSlot* ground) {
    rb.applyImpulse(impulse, p - rb.getCenterOfMassPosition());
    btRigidBody* other = GroundBody(ground);
    if (other && other != &rb && other->getInvMass() > 0.f) {
        other->applyImpulse(-impulse, p - other->getCenterOfMassPosition());
        other->activate(true);
    }
}

// Wheel spin without ground: torque and brake on the wheel alone; the brake stops at zero.
void SpinFree(WheelCollider& w, float inertia, float dt, float& omega) {
    omega += w.motorTorque() * dt / inertia;
    float stop = w.brakeTorque() * dt / inertia;
    omega = std::fabs(omega) <= stop ? 0.f : omega - std::copysign(stop, omega);
}

}  // namespace

void PhysicsImpl::StepWheels(float dt) {
    for (auto& bs : bodies)
        bs->stepWheels.clear();
    for (auto& ws : wheels) {
        WheelCollider& w = *ws->wheel;
        BodySlot* owner = OwnerOf(w.node());
        if (!owner || !owner->rb) {
            if (!ws->warnedNoBody)
                LOG_WARN("physics") << "wheel collider on '" << w.node()->name()
                                    << "' has no rigid body on its node or above; it does nothing";
            ws->warnedNoBody = true;
            w.grounded_ = false;
            continue;
        }
        ws->warnedNoBody = false;
        owner->stepWheels.push_back(ws.get());
    }

    Lent<WheelContact> contactsLent;
    Lent<Probe> probesLent;
    std::vector<WheelContact>& contacts = *contactsLent;
    std::vector<Probe>& probes = *probesLent;
    for (auto& bsp : bodies) {
        BodySlot& bs = *bsp;
        if (bs.stepWheels.empty()) continue;
        btRigidBody& rb = *bs.rb;
        const bool dynamic = !bs.builtKinematic && rb.getInvMass() > 0.f;
        // Wheel forces come from outside Bullet's contacts, which is all its sleeping logic sees.
        if (dynamic && rb.getActivationState() != DISABLE_DEACTIVATION)
            rb.forceActivationState(DISABLE_DEACTIVATION);

        // Pass 1: ground and suspension.
        const btVector3 external =
            dynamic ? (rb.getGravity() + rb.getTotalForce() * rb.getInvMass()) * dt * rb.getLinearFactor()
                    : btVector3(0, 0, 0);
        contacts.clear();
        probes.clear();
        for (WheelSlot* ws : bs.stepWheels) {
            WheelCollider& w = *ws->wheel;
            w.grounded_ = false;
            w.suspensionLength_ = w.suspensionDistance_;
            const Transform& t = w.node()->transform();
            const btVector3 top = ToBt(t.TransformPoint(w.center_));
            const btVector3 up = ToBt(glm::normalize(t.up()));
            const float r = w.radius_, travel = w.suspensionDistance_;
            // A wheel that only looks as far as its travel sees the road one step too late at speed:
            // it lands bottomed out and deep, or its ray starts below a thin road and misses it.
            // So the ray starts a radius plus this step's fall above the wheel and reaches a step's
            // fall further down, and ground ahead caps the closing speed before it is touched.
            const float fall = dynamic ? std::max(0.f, -(VelocityAt(rb, top) + external).dot(up)) * dt : 0.f;
            const float lead = r + fall;
            QueryFilter f{world.layers().CollisionMask(w.node()->layer()), false, &bs};
            auto hit = CastRay(FromBt(top + up * lead), FromBt(-up), lead + travel + r + fall, f);
            if (!hit) continue;
            Probe p;
            p.wheel = &w;
            p.ground = hit->collider;
            p.point = ToBt(hit->point);
            p.normal = ToBt(hit->normal);
            p.up = up;
            p.length = hit->distance - lead - r;  // from the suspension top to the wheel centre
            p.compression = travel - p.length;    // negative: the road is still below the wheel
            if (dynamic) {
                const float inv = InvMassAlong(rb, p.point - rb.getCenterOfMassPosition(), p.normal);
                p.massN = inv > 0.f ? 1.f / inv : 0.f;
            }
            probes.push_back(p);
        }
        if (dynamic) {
            int touching = 0;
            for (const Probe& p : probes)
                touching += p.compression >= 0.f;
            // Springs and dampers are forces: all of them from the velocity at the start of the step,
            // or each wheel's damper would answer the push the wheel before it just gave.
            for (Probe& p : probes) {
                if (p.compression < 0.f) continue;
                WheelCollider& w = *p.wheel;
                const float vN = (VelocityAt(rb, p.point) - GroundVelocity(p.ground, p.point)).dot(p.normal);
                float j = w.spring_ * std::min(p.compression, w.suspensionDistance_) * dt;
                // An explicit damper stronger than the mass it holds overshoots and pumps a bounce
                // (light bodies at 50 steps a second); together the wheels may at most stop the motion.
                const float limit = p.massN * std::fabs(vN) / float(touching);
                j += std::clamp(-w.damper_ * vN * dt, -limit, limit);
                p.load = std::max(j, 0.f);
            }
            for (const Probe& p : probes)
                if (p.load > 0.f) Push(rb, p.normal * p.load, p.point, p.ground);
            // Then the end of the travel, one wheel after the other: the closing speed the suspension
            // can still take up this step. Past its end the wheel is a hard stop that eases out of
            // the overlap rather than springing out of it.
            for (Probe& p : probes) {
                const float travel = p.wheel->suspensionDistance_;
                const float target = p.compression > travel
                                         ? std::min((p.compression - travel) * 0.2f / dt, 2.f)
                                         : -(travel - p.compression) / dt;
                const float vN = (VelocityAt(rb, p.point) - GroundVelocity(p.ground, p.point)).dot(p.normal) +
                                 external.dot(p.normal);
                const float extra = p.massN * (target - vN);
                if (extra <= 0.f) continue;
                Push(rb, p.normal * extra, p.point, p.ground);
                p.load += extra;
            }
        }
        for (const Probe& p : probes) {
            if (p.compression < 0.f) continue;  // not touching yet
            WheelCollider& w = *p.wheel;
            WheelContact c;
            c.wheel = &w;
            c.ground = p.ground;
            c.point = p.point;
            c.normal = p.normal;
            c.up = p.up;
            c.load = p.load;
            w.grounded_ = true;
            w.suspensionLength_ = std::clamp(p.length, 0.f, w.suspensionDistance_);
            w.hit_ = WheelHit{};
            w.hit_.collider = p.ground->collider;
            w.hit_.point = FromBt(p.point);
            w.hit_.normal = FromBt(p.normal);
            w.hit_.force = p.load / dt;
            contacts.push_back(c);
        }

        // Pass 2: grip. Each wheel aims at the velocity the body will have at the end of this step
        // (gravity, forces and damping included): aiming at the present velocity leaves one step of
        // gravity uncorrected every step, which is the slow creep of a braked body on a slope.
        const float keep = dynamic ? std::pow(1.f - rb.getLinearDamping(), dt) : 1.f;
        for (const WheelContact& c : contacts) {
            WheelCollider& w = *c.wheel;
            const Transform& t = w.node()->transform();
            const float r = w.radius_;
            const float inertia = std::max(0.5f * w.mass_ * r * r, 1e-4f);
            float omega = w.angularVelocity_;
            const btVector3 heading = ToBt(math::AngleAxis(w.steerAngle_, FromBt(c.up)) * t.forward());
            btVector3 fwd = heading - c.normal * heading.dot(c.normal);
            if (fwd.length2() < 1e-8f) {  // heading straight into the ground: nothing to grip along
                SpinFree(w, inertia, dt, omega);
                w.angularVelocity_ = omega;
                continue;
            }
            fwd.normalize();
            const btVector3 side = c.normal.cross(fwd).normalized();
            w.hit_.forwardDir = FromBt(fwd);
            w.hit_.sidewaysDir = FromBt(side);
            const btVector3 rel = c.point - rb.getCenterOfMassPosition();
            const btVector3 v = VelocityAt(rb, c.point) * keep + external - GroundVelocity(c.ground, c.point);
            const float vf = v.dot(fwd), vl = v.dot(side);
            w.hit_.sidewaysSlip = vl;
            if (!dynamic) {
                omega = vf / r;
                w.angularVelocity_ = omega;
                continue;
            }
            const float invF = InvMassAlong(rb, rel, fwd), invS = InvMassAlong(rb, rel, side);
            const float massF = invF > 0.f ? 1.f / invF : 0.f, massS = invS > 0.f ? 1.f / invS : 0.f;
            const float motor = w.motorTorque_ * dt, brake = w.brakeTorque_ * dt;

            // Wheel and body solved together: the wheel spin that rolls without slipping, then the
            // brake on both, then the impulse that gets the body there. Solving for exactly that
            // speed (not a fixed gain) is what keeps the forward impulse from overshooting at low
            // speed and rocking a resting body back and forth.
            const float coupled = inertia + massF * r * r;
            float rolling = (inertia * omega + massF * r * vf + motor) / coupled;
            const float stop = brake / coupled;
            rolling = std::fabs(rolling) <= stop ? 0.f : rolling - std::copysign(stop, rolling);
            float impulse = massF * (rolling * r - vf);
            const float grip = w.forwardFriction_ * c.load;
            float slip = 0.f;
            if (std::fabs(impulse) <= grip) {
                omega = rolling;
            } else {
                const float held = std::copysign(grip, impulse);
                slip = massF > 0.f ? (impulse - held) / massF : 0.f;
                if (motor != 0.f && (impulse > 0.f) == (motor > 0.f)) {
                    omega = (vf + (massF > 0.f ? held / massF : 0.f)) / r;
                } else {
                    omega += (motor - held * r) / inertia;
                    const float wheelStop = brake / inertia;
                    omega = std::fabs(omega) <= wheelStop ? 0.f : omega - std::copysign(wheelStop, omega);
                }
                impulse = held;
            }
            const float sideGrip = w.sidewaysFriction_ * c.load;
            const float sideImpulse = std::clamp(-massS * vl, -sideGrip, sideGrip);
            // The impulse lands on the present velocity and damping scales it afterwards.
            Push(rb, (fwd * impulse + side * sideImpulse) / keep, c.point, c.ground);
            w.angularVelocity_ = omega;
            w.hit_.forwardSlip = slip;
        }

        for (WheelSlot* ws : bs.stepWheels) {
            WheelCollider& w = *ws->wheel;
            if (!w.grounded_) {
                float omega = w.angularVelocity_;
                SpinFree(w, std::max(0.5f * w.mass_ * w.radius_ * w.radius_, 1e-4f), dt, omega);
                w.angularVelocity_ = omega;
            }
        }
    }
    for (auto& ws : wheels) {
        WheelCollider& w = *ws->wheel;
        w.spinAngle_ = std::fmod(w.spinAngle_ + w.angularVelocity_ * dt * math::kRad2Deg, 360.f);
    }
}

}  // namespace engine
