/*
 * Turns radius, end-to-end height and axis into a Bullet capsule, local bounds and a volume. All
 * three start from Scaled, so they agree on the scaled dimensions.
 */
#include "engine/physics/capsule_collider.h"

#include <algorithm>

#include "engine/physics/physics_internal.h"

namespace engine {

void CapsuleCollider::SetRadius(float radius) {
    radius_ = SizeOf(radius);
    ShapeChanged();
}

void CapsuleCollider::SetHeight(float height) {
    height_ = SizeOf(height);
    ShapeChanged();
}

void CapsuleCollider::SetDirection(Axis axis) {
    direction_ = axis;
    ShapeChanged();
}

void CapsuleCollider::Scaled(const Vec3& scale, float& radius, float& halfStraight) const {
    int a = int(direction_);
    // The two axes across the capsule; for Y (1) these are 2 and 0. The larger scale wins because
    // the caps must stay round.
    float across = std::max(scale[(a + 1) % 3], scale[(a + 2) % 3]);
    radius = std::max(radius_ * across, kMinExtent);
    // Radius 0.5 and height 2 at scale 1 leave 1 - 0.5 = 0.5. A height below the diameter clamps
    // to 0, which makes a sphere.
    halfStraight = std::max(0.5f * height_ * scale[a] - radius, 0.f);
}

std::unique_ptr<ShapeHolder> CapsuleCollider::BuildShape(const Vec3& scale, bool) const {
    float r = 0.f, h = 0.f;
    Scaled(scale, r, h);
    auto holder = std::make_unique<ShapeHolder>();
    // Bullet measures height between the cap centres, so it gets the straight part alone, 2 * h.
    switch (direction_) {
        case Axis::X:
            holder->shape = std::make_unique<btCapsuleShapeX>(r, 2.f * h);
            break;
        case Axis::Y:
            holder->shape = std::make_unique<btCapsuleShape>(r, 2.f * h);
            break;
        case Axis::Z:
            holder->shape = std::make_unique<btCapsuleShapeZ>(r, 2.f * h);
            break;
    }
    return holder;
}

Bounds CapsuleCollider::LocalBounds(const Vec3& scale) const {
    float r = 0.f, h = 0.f;
    Scaled(scale, r, h);
    Vec3 size(2.f * r);
    size[int(direction_)] = 2.f * (h + r);
    return Bounds(Vec3(0.f), size);
}

float CapsuleCollider::Volume(const Vec3& scale) const {
    float r = 0.f, h = 0.f;
    Scaled(scale, r, h);
    // A cylinder plus the two caps, which together make one sphere.
    return math::kPi * r * r * (2.f * h) + 4.f / 3.f * math::kPi * r * r * r;
}

}  // namespace engine
