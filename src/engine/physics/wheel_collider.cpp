/*
 * Holds a ray wheel's settings and answers questions from the state the world's step writes into
 * it. The setters store a cleaned value and touch nothing else, so the solver meets a change at
 * its next step.
 */
#include "engine/physics/wheel_collider.h"

#include <algorithm>
#include <cmath>

#include "engine/core/node.h"
#include "engine/physics/physics_internal.h"

namespace engine {

namespace {

float NonNegative(float v) {
    return std::isfinite(v) && v > 0.f ? v : 0.f;
}
float FiniteOr0(float v) {
    return std::isfinite(v) ? v : 0.f;
}

}  // namespace

WheelCollider::~WheelCollider() {
    if (world_ && slot_) world_->impl_->RemoveWheel(this);
}

void WheelCollider::OnEnable() {
    world_ = &PhysicsWorld::Of(engine());
    if (!slot_) world_->impl_->AddWheel(this);
}

void WheelCollider::OnDisable() {
    if (world_ && slot_) world_->impl_->RemoveWheel(this);
    grounded_ = false;
    hit_ = WheelHit{};
}

void WheelCollider::LoseGround(const Collider* collider) {
    // The step clears grounded_ but leaves the old hit_ in place, so match on the hit even when
    // airborne.
    if (hit_.collider != collider) return;
    grounded_ = false;
    hit_ = WheelHit{};
}

void WheelCollider::SetRadius(float radius) {
    // The solver divides by the radius, so it must stay above zero.
    radius_ = std::max(NonNegative(radius), 0.01f);
}
void WheelCollider::SetSuspensionDistance(float distance) {
    suspensionDistance_ = NonNegative(distance);
}
void WheelCollider::SetSpring(float spring) {
    spring_ = NonNegative(spring);
}
void WheelCollider::SetDamper(float damper) {
    damper_ = NonNegative(damper);
}
void WheelCollider::SetForwardFriction(float friction) {
    forwardFriction_ = NonNegative(friction);
}
void WheelCollider::SetSidewaysFriction(float friction) {
    sidewaysFriction_ = NonNegative(friction);
}
void WheelCollider::SetMass(float mass) {
    mass_ = std::max(NonNegative(mass), 0.01f);
}
void WheelCollider::SetMotorTorque(float torque) {
    motorTorque_ = FiniteOr0(torque);
}
void WheelCollider::SetBrakeTorque(float torque) {
    brakeTorque_ = NonNegative(torque);
}
void WheelCollider::SetSteerAngle(float degrees) {
    steerAngle_ = FiniteOr0(degrees);
}

float WheelCollider::rpm() const {
    // Radians per second to turns per minute: 10 gives about 95.5.
    return angularVelocity_ * 60.f / (2.f * math::kPi);
}

bool WheelCollider::GetGroundHit(WheelHit& hit) const {
    if (!grounded_) return false;
    hit = hit_;
    return true;
}

void WheelCollider::GetWorldPose(Vec3& position, Quat& rotation) const {
    const Transform& t = node()->transform();
    // An airborne wheel hangs at full travel. The up axis is normalized below so that the node's
    // scale does not stretch this length.
    const float length = grounded_ ? suspensionLength_ : suspensionDistance_;
    position = t.TransformPoint(center_) - glm::normalize(t.up()) * length;
    // Read from the right: spin about the axle, then steer, then the node's turn, so the axle
    // swings with the steering.
    rotation =
        t.rotation() * math::AngleAxis(steerAngle_, math::Up()) * math::AngleAxis(spinAngle_, math::Right());
}

Rigidbody* WheelCollider::attachedRigidbody() const {
    // The nearest body wins, starting at the wheel's own node; one without a slot is passed over
    // and the climb goes on.
    for (const Node* n = node(); n; n = n->parent())
        for (const auto& c : n->components())
            if (auto* rb = dynamic_cast<Rigidbody*>(c.get()); rb && rb->slot_) return rb;
    return nullptr;
}

}  // namespace engine
