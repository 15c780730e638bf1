/*
 * Ties a collider component to the physics world. The slot marks that the world holds it: enabling
 * adds it, disabling or destruction removes it, and setting changes are passed on through the slot
 * while there is one.
 */
#include "engine/physics/collider.h"

#include "engine/core/node.h"
#include "engine/physics/physics_internal.h"

namespace engine {

Collider::~Collider() {
    // A node freed without the usual disable pass still takes its colliders out.
    if (world_ && slot_) world_->impl_->RemoveCollider(this);
}

void Collider::OnEnable() {
    world_ = &PhysicsWorld::Of(engine());
    // The slot check keeps a repeated enable from adding the collider twice.
    if (!slot_) world_->impl_->AddCollider(this);
}

void Collider::OnDisable() {
    if (world_ && slot_) world_->impl_->RemoveCollider(this);
}

void Collider::SetTrigger(bool trigger) {
    isTrigger_ = trigger;
    if (slot_) slot_->impl->Unsync();
}

void Collider::SetCenter(const Vec3& center) {
    center_ = center;
    if (!slot_) return;
    slot_->version = UINT64_MAX;  // re-pose at the next sync
    slot_->impl->Unsync();
}

void Collider::ShapeChanged() {
    if (!slot_) return;
    slot_->shapeDirty = true;
    slot_->impl->Unsync();
}

int Collider::layer() const {
    return node()->layer();
}

// Walks from this node up to the root, so the nearest body wins; one without a slot is passed
// over.
Rigidbody* Collider::attachedRigidbody() const {
    for (const Node* n = node(); n; n = n->parent())
        for (const auto& c : n->components())
            if (auto* rb = dynamic_cast<Rigidbody*>(c.get()); rb && rb->slot_) return rb;
    return nullptr;
}

Bounds Collider::bounds() const {
    const Transform& t = node()->transform();
    // A mirrored node has a negative scale, which would turn the extents inside out.
    Bounds local = LocalBounds(glm::abs(t.lossyScale()));
    const Vec3 origin = t.TransformPoint(center_);
    const Quat rot = t.rotation();
    Vec3 lo(3.4e38f), hi(-3.4e38f);
    // The bits of i pick the signs of a corner: 5 gives (+, -, +). Corners are only rotated and
    // moved, since LocalBounds has already applied the scale.
    for (int i = 0; i < 8; ++i) {
        Vec3 corner =
            local.center + local.extents * Vec3(i & 1 ? 1.f : -1.f, i & 2 ? 1.f : -1.f, i & 4 ? 1.f : -1.f);
        Vec3 w = origin + rot * corner;
        lo = glm::min(lo, w);
        hi = glm::max(hi, w);
    }
    return Bounds::FromMinMax(lo, hi);
}

}  // namespace engine
