/*
 * Keeps a body's settings and velocities on the component and carries them to a Bullet body in a
 * slot, which the world is asked for on enable and gives up on disable. Setters store the value
 * first; if there is a slot they then either apply it to the built body or mark the slot dirty for
 * a later Flush. Getters and forces bring the slot up to date before touching the Bullet body.
 * Without a slot, getters fall back on stored values or the node's pose, and forces are dropped.
 */
#include "engine/physics/rigidbody.h"

#include <cmath>

#include "engine/core/log.h"
#include "engine/core/node.h"
#include "engine/physics/physics_internal.h"

namespace engine {

namespace {

bool Finite(const Vec3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

}  // namespace

std::optional<Bounds> Rigidbody::queryBounds() const {
    BodySlot* s = Live();
    if (!s || !s->rb || !s->inWorld) return std::nullopt;
    // Live() flushes only for this slot's own marks; this also brings in changes they do not show,
    // such as a node moved by hand. The handle is read afterwards, as a flush may rebuild the
    // body.
    world_->impl_->Flush();
    const btBroadphaseProxy* handle = s->rb->getBroadphaseHandle();
    if (!handle) return std::nullopt;
    btVector3 lo = handle->m_aabbMin, hi = handle->m_aabbMax;
    // The broadphase tree holds a looser box than the body's own; rays are culled by that one.
    if (const btDbvtNode* leaf = static_cast<const btDbvtProxy*>(handle)->leaf) {
        // Takes the union of both boxes: 0 to 1 on an axis with a leaf of -0.1 to 1.1 gives -0.1
        // to 1.1.
        lo.setMin(leaf->volume.Mins());
        hi.setMax(leaf->volume.Maxs());
    }
    return Bounds::FromMinMax(FromBt(lo), FromBt(hi));
}

// Flushes only when this slot has no body yet or is marked for a rebuild or refit, so repeated
// reads stay cheap. Callers use rb straight after, and must first check for a null slot.
BodySlot* Rigidbody::Live() const {
    if (slot_ && (!slot_->rb || slot_->dirty || slot_->refit)) world_->impl_->Flush();
    return slot_;
}

Rigidbody::~Rigidbody() {
    // A body that was never enabled has no world_, and one without a slot has nothing to remove.
    if (world_ && slot_) world_->impl_->RemoveBody(this);
}

void Rigidbody::OnEnable() {
    world_ = &PhysicsWorld::Of(engine());
    if (!slot_) world_->impl_->AddBody(this);
}

void Rigidbody::OnDisable() {
    if (world_ && slot_) world_->impl_->RemoveBody(this);
}

void Rigidbody::SetMass(float mass) {
    // Written as a negated test so that NaN, which fails every comparison, is refused along with 0
    // and negatives.
    if (!(mass > 0.f) || !std::isfinite(mass)) {
        LOG_WARN("physics") << "mass " << mass << " refused on '" << node()->name() << "'; keeping " << mass_;
        return;
    }
    mass_ = mass;
    if (slot_) {
        // Live() sees the mark and flushes before the body is next read, so several changes in a
        // row cost one rebuild.
        slot_->dirty = true;
        slot_->impl->Unsync();
    }
}

void Rigidbody::SetDrag(float drag) {
    // Bad values become 0 here rather than being refused: -2, NaN and infinity all switch drag
    // off.
    drag_ = std::isfinite(drag) && drag > 0.f ? drag : 0.f;
    if (slot_) world_->impl_->ApplyBodySettings(*slot_);
}

void Rigidbody::SetAngularDrag(float drag) {
    angularDrag_ = std::isfinite(drag) && drag > 0.f ? drag : 0.f;
    if (slot_) world_->impl_->ApplyBodySettings(*slot_);
}

void Rigidbody::SetUseGravity(bool use) {
    useGravity_ = use;
    if (slot_) world_->impl_->ApplyBodySettings(*slot_);
}

void Rigidbody::SetKinematic(bool kinematic) {
    // Setting the same value again must not cost a rebuild.
    if (kinematic == isKinematic_) return;
    isKinematic_ = kinematic;
    if (slot_) {
        slot_->dirty = true;
        world_->impl_->ownersDirty = true;  // mesh colliders may need another shape
        world_->impl_->Unsync();
    }
}

void Rigidbody::SetConstraints(RigidbodyConstraints constraints) {
    constraints_ = constraints;
    if (slot_) world_->impl_->ApplyBodySettings(*slot_);
}

void Rigidbody::SetCollisionDetectionMode(CollisionDetectionMode mode) {
    detection_ = mode;
    if (slot_) world_->impl_->ApplyBodySettings(*slot_);
}

Vec3 Rigidbody::centerOfMass() const {
    // The automatic centre is worked out in the slot, so without one it reads as the node's
    // origin.
    if (!slot_) return autoCenterOfMass_ ? Vec3(0.f) : centerOfMass_;
    world_->impl_->Flush();
    return slot_->com;
}

void Rigidbody::SetCenterOfMass(const Vec3& local) {
    if (!Finite(local)) {
        LOG_WARN("physics") << "centre of mass with a non-finite value refused on '" << node()->name() << "'";
        return;
    }
    autoCenterOfMass_ = false;
    centerOfMass_ = local;
    if (slot_) {
        slot_->dirty = true;
        slot_->impl->Unsync();
    }
}

void Rigidbody::ResetCenterOfMass() {
    autoCenterOfMass_ = true;
    if (slot_) {
        slot_->dirty = true;
        slot_->impl->Unsync();
    }
}

Vec3 Rigidbody::worldCenterOfMass() const {
    Vec3 com = centerOfMass();
    // Turned and moved but not scaled here: a node at (1,0,0), unrotated, with a centre of
    // (0,0.5,0) gives (1,0.5,0).
    return position() + rotation() * com;
}

Vec3 Rigidbody::velocity() const {
    BodySlot* s = Live();
    return s ? FromBt(s->rb->getLinearVelocity()) : velocity_;
}

namespace {

// A linear or an angular velocity: refused when not finite, else kept for a body yet to be built and
// handed, through its axis factors, to a built one that is not kinematic. The body is looked up after
// the value is kept, so one built on the way takes the new value.
template <void (btRigidBody::*Set)(const btVector3&), const btVector3& (btRigidBody::*Factor)() const,
          class Live>
void SetMotion(const Node& node, const Live& live, Vec3& kept, const Vec3& v, const char* what) {
    if (!Finite(v)) {
        LOG_WARN("physics") << "non-finite " << what << " refused on '" << node.name() << "'";
        return;
    }
    kept = v;
    // A kinematic body only has the value kept. The factors drop frozen axes: (3,2,1) with factors
    // (1,0,1) sets (3,0,1), while the kept value stays whole.
    if (BodySlot* s = live(); s && !s->builtKinematic) {
        (s->rb.get()->*Set)(ToBt(v) * (s->rb.get()->*Factor)());
        // Setting a velocity does not wake a sleeping Bullet body, which would then stay put.
        s->rb->activate(true);
    }
}

}  // namespace

void Rigidbody::SetVelocity(const Vec3& v) {
    SetMotion<&btRigidBody::setLinearVelocity, &btRigidBody::getLinearFactor>(
        *node(), [this] { return Live(); }, velocity_, v, "velocity");
}

Vec3 Rigidbody::angularVelocity() const {
    BodySlot* s = Live();
    return s ? FromBt(s->rb->getAngularVelocity()) : angularVelocity_;
}

void Rigidbody::SetAngularVelocity(const Vec3& w) {
    SetMotion<&btRigidBody::setAngularVelocity, &btRigidBody::getAngularFactor>(
        *node(), [this] { return Live(); }, angularVelocity_, w, "angular velocity");
}

Vec3 Rigidbody::GetPointVelocity(const Vec3& worldPoint) const {
    BodySlot* s = Live();
    if (!s) return velocity_;
    const btRigidBody& rb = *s->rb;
    // Despite its name, the Bullet call takes an offset along world axes from the centre of mass.
    // A spin of (0,2,0) at offset (1,0,0) adds (0,0,-2).
    return FromBt(rb.getVelocityInLocalPoint(ToBt(worldPoint) - rb.getCenterOfMassPosition()));
}

Vec3 Rigidbody::position() const {
    BodySlot* s = Live();
    if (!s) return node()->transform().position();
    if (s->body->node()->transform().version() != s->version) world_->impl_->Flush();  // moved by hand
    // Bullet places the body at its centre of mass, so step back by it to reach the node: a body
    // at (0,2,0), unrotated, with a centre of (0,0.5,0) gives (0,1.5,0).
    btTransform t = s->rb->getWorldTransform() * btTransform(btQuaternion::getIdentity(), ToBt(-s->com));
    return FromBt(t.getOrigin());
}

Quat Rigidbody::rotation() const {
    BodySlot* s = Live();
    if (!s) return node()->transform().rotation();
    if (s->body->node()->transform().version() != s->version) world_->impl_->Flush();
    return FromBt(s->rb->getWorldTransform().getRotation());
}

void Rigidbody::AddForce(const Vec3& force, ForceMode mode) {
    if (!Finite(force)) {
        LOG_WARN("physics") << "non-finite force refused on '" << node()->name() << "'";
        return;
    }
    if (!slot_) return;
    world_->impl_->Flush();
    // Tested after the flush, which may have just rebuilt the body as kinematic or dynamic.
    if (slot_->builtKinematic) return;
    btRigidBody& rb = *slot_->rb;
    const btVector3 f = ToBt(force);
    // Forces add up until the step; impulses change the velocity at once. Bullet divides by mass,
    // so the two mass-free modes multiply by it first: with mass 2 and an input of 10, Impulse
    // adds 5 to the speed and VelocityChange adds 10.
    switch (mode) {
        case ForceMode::Force:
            rb.applyCentralForce(f);
            break;
        case ForceMode::Acceleration:
            rb.applyCentralForce(f * mass_);
            break;
        case ForceMode::Impulse:
            rb.applyCentralImpulse(f);
            break;
        case ForceMode::VelocityChange:
            rb.applyCentralImpulse(f * mass_);
            break;
    }
    rb.activate(true);
}

void Rigidbody::AddForceAtPosition(const Vec3& force, const Vec3& worldPoint, ForceMode mode) {
    if (!Finite(force) || !Finite(worldPoint)) {
        LOG_WARN("physics") << "non-finite force or point refused on '" << node()->name() << "'";
        return;
    }
    if (!slot_) return;
    world_->impl_->Flush();
    if (slot_->builtKinematic) return;
    btRigidBody& rb = *slot_->rb;
    const btVector3 f = ToBt(force);
    const btVector3 rel = ToBt(worldPoint) - rb.getCenterOfMassPosition();
    switch (mode) {
        case ForceMode::Force:
            rb.applyForce(f, rel);
            break;
        // The mass scales the turning too: mass 2, force (0,0,3) and lever (1,0,0) give a force of
        // 6 and a torque of 6.
        case ForceMode::Acceleration:
            rb.applyForce(f * mass_, rel);
            break;
        case ForceMode::Impulse:
            rb.applyImpulse(f, rel);
            break;
        case ForceMode::VelocityChange:
            rb.applyImpulse(f * mass_, rel);
            break;
    }
    rb.activate(true);
}

}  // namespace engine
