#pragma once
// A ray wheel under a Rigidbody (on the body's node or below it). Each fixed step it looks down
// its node's down axis from the node (plus center) over suspensionDistance + radius for ground on
// the layers its node's layer collides with, leaving out its own body and triggers; the spring and
// damper push the body up, and the tyre grips along and across its heading within friction x load.
//
// A grounded wheel rolls with the ground: motor torque beyond what the tyre can grip is lost
// rather than spun up, so rpm is a true speed reading (the game's rpm limits are speed caps). A
// brake never drives the wheel backwards. The wheel takes no account of the ground's material.
#include "engine/core/component.h"
#include "engine/physics/physics_types.h"

namespace engine {

class PhysicsWorld;
struct WheelSlot;

struct WheelHit {
    Collider* collider = nullptr;
    Vec3 point{0.f};
    Vec3 normal{0.f};
    Vec3 forwardDir{0.f};
    Vec3 sidewaysDir{0.f};
    float force = 0.f;  // suspension push, N
    // Slip in m/s: forward, the speed the tyre could not grip along the heading (positive under
    // power, negative under brakes); sideways, the sliding speed across it (positive to the right).
    float forwardSlip = 0.f;
    float sidewaysSlip = 0.f;
};

class WheelCollider : public Component {
public:
    ~WheelCollider() override;

    // Geometry and tuning; negative values count as 0, a radius below 1 cm as 1 cm.
    float radius() const { return radius_; }
    void SetRadius(float radius);
    float suspensionDistance() const { return suspensionDistance_; }
    void SetSuspensionDistance(float distance);
    float spring() const { return spring_; }  // N/m
    void SetSpring(float spring);
    float damper() const { return damper_; }  // N s/m
    void SetDamper(float damper);
    float forwardFriction() const { return forwardFriction_; }  // grip along the heading, x load
    void SetForwardFriction(float friction);
    float sidewaysFriction() const { return sidewaysFriction_; }
    void SetSidewaysFriction(float friction);
    float mass() const { return mass_; }  // kg, for the wheel's spin inertia
    void SetMass(float mass);
    const Vec3& center() const { return center_; }  // local offset of the suspension's top
    void SetCenter(const Vec3& center) { center_ = center; }

    // Drive: N m forward (negative backward); brake: N m, at least 0; steer: degrees about the
    // node's up axis, positive to the right.
    float motorTorque() const { return motorTorque_; }
    void SetMotorTorque(float torque);
    float brakeTorque() const { return brakeTorque_; }
    void SetBrakeTorque(float torque);
    float steerAngle() const { return steerAngle_; }
    void SetSteerAngle(float degrees);

    // Revolutions per minute, positive rolling forward.
    float rpm() const;
    bool isGrounded() const { return grounded_; }
    // The ground under the wheel at the last step; false (and hit untouched) when airborne, and
    // from the moment that ground's collider is disabled or destroyed until the next step.
    bool GetGroundHit(WheelHit& hit) const;
    // Where the wheel is drawn: at the end of its suspension, turned by steer and spin.
    void GetWorldPose(Vec3& position, Quat& rotation) const;
    Rigidbody* attachedRigidbody() const;

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    friend class PhysicsWorld;
    friend struct PhysicsImpl;

    // The world calls it as a collider leaves it: a frame with no step would otherwise hand out
    // the last step's ground after it was freed.
    void LoseGround(const Collider* collider);

    PhysicsWorld* world_ = nullptr;
    WheelSlot* slot_ = nullptr;
    float radius_ = 0.5f;
    float suspensionDistance_ = 0.3f;
    float spring_ = 35000.f;
    float damper_ = 4500.f;
    float forwardFriction_ = 1.f;
    float sidewaysFriction_ = 1.f;
    float mass_ = 20.f;
    Vec3 center_{0.f};
    float motorTorque_ = 0.f;
    float brakeTorque_ = 0.f;
    float steerAngle_ = 0.f;

    // Simulation state, written by the world each step.
    float angularVelocity_ = 0.f;   // rad/s
    float spinAngle_ = 0.f;         // degrees
    float suspensionLength_ = 0.f;  // from the top of the suspension to the wheel's centre
    bool grounded_ = false;
    WheelHit hit_;
};

}  // namespace engine
