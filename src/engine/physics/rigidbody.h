#pragma once
// A simulated body on a node. Its colliders are those on its node and below (down to the next
// body). The node follows the body after every fixed step; moving the node by hand teleports the
// body there, keeping its velocity. A kinematic body follows its node and pushes dynamic bodies
// without being pushed. Velocities are world-space, metres and radians per second.
#include <optional>

#include "engine/core/component.h"
#include "engine/physics/bounds.h"
#include "engine/physics/physics_types.h"

namespace engine {

class PhysicsWorld;
struct BodySlot;

class Rigidbody : public Component {
public:
    ~Rigidbody() override;

    float mass() const { return mass_; }
    // Must be positive and finite; other values are refused with a log line.
    void SetMass(float mass);
    // Slowing per second (0: none); negative values count as 0.
    float drag() const { return drag_; }
    void SetDrag(float drag);
    float angularDrag() const { return angularDrag_; }
    void SetAngularDrag(float drag);
    bool useGravity() const { return useGravity_; }
    void SetUseGravity(bool use);
    bool isKinematic() const { return isKinematic_; }
    void SetKinematic(bool kinematic);
    RigidbodyConstraints constraints() const { return constraints_; }
    // Freezing an axis also stops the motion along it at once.
    void SetConstraints(RigidbodyConstraints constraints);
    RigidbodyInterpolation interpolation() const { return interpolation_; }
    void SetInterpolation(RigidbodyInterpolation mode) { interpolation_ = mode; }
    CollisionDetectionMode collisionDetectionMode() const { return detection_; }
    void SetCollisionDetectionMode(CollisionDetectionMode mode);

    // In the node's local frame. Until set, the volume-weighted middle of the body's colliders.
    Vec3 centerOfMass() const;
    void SetCenterOfMass(const Vec3& local);
    void ResetCenterOfMass();
    Vec3 worldCenterOfMass() const;

    Vec3 velocity() const;
    void SetVelocity(const Vec3& v);
    Vec3 angularVelocity() const;
    void SetAngularVelocity(const Vec3& w);
    // Velocity of the body at a world point, turning included.
    Vec3 GetPointVelocity(const Vec3& worldPoint) const;

    // The box outside which no ray or cast can meet this body now: what the queries cull by, so a
    // caller may skip queries that cannot reach it. None while the body is not in the simulation.
    std::optional<Bounds> queryBounds() const;

    // Pose of the node as the simulation has it.
    Vec3 position() const;
    Quat rotation() const;

    void AddForce(const Vec3& force, ForceMode mode = ForceMode::Force);
    // Also turns the body by the lever arm from its centre of mass.
    void AddForceAtPosition(const Vec3& force, const Vec3& worldPoint, ForceMode mode = ForceMode::Force);

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    friend class PhysicsWorld;
    friend struct PhysicsImpl;
    friend class Collider;
    friend class WheelCollider;

    // The slot with its simulation body up to date, or none while out of the world.
    BodySlot* Live() const;

    PhysicsWorld* world_ = nullptr;
    BodySlot* slot_ = nullptr;
    float mass_ = 1.f;
    float drag_ = 0.f;
    float angularDrag_ = 0.05f;
    bool useGravity_ = true;
    bool isKinematic_ = false;
    RigidbodyConstraints constraints_ = RigidbodyConstraints::None;
    RigidbodyInterpolation interpolation_ = RigidbodyInterpolation::None;
    CollisionDetectionMode detection_ = CollisionDetectionMode::Discrete;
    bool autoCenterOfMass_ = true;
    Vec3 centerOfMass_{0.f};
    // Kept while the body is out of the simulation (disabled) so it resumes where it was.
    Vec3 velocity_{0.f};
    Vec3 angularVelocity_{0.f};
};

}  // namespace engine
