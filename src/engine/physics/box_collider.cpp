/*
 * Derives a Bullet box, local bounds and a volume from the edge lengths times the scale.
 */
#include "engine/physics/box_collider.h"

#include <algorithm>

#include "engine/physics/physics_internal.h"

namespace engine {

void BoxCollider::SetSize(const Vec3& size) {
    size_ = Vec3(SizeOf(size.x), SizeOf(size.y), SizeOf(size.z));
    ShapeChanged();
}

std::unique_ptr<ShapeHolder> BoxCollider::BuildShape(const Vec3& scale, bool) const {
    // Bullet wants half extents; the floor gives a box with a zero edge some thickness.
    Vec3 half = glm::max(size_ * scale * 0.5f, Vec3(kMinExtent));
    auto holder = std::make_unique<ShapeHolder>();
    auto box = std::make_unique<btBoxShape>(ToBt(half));
    // The skin lies inside a box; it must not be thicker than the box itself.
    box->setMargin(std::min(0.04f, 0.5f * std::min({half.x, half.y, half.z})));
    holder->shape = std::move(box);
    return holder;
}

Bounds BoxCollider::LocalBounds(const Vec3& scale) const {
    return Bounds(Vec3(0.f), size_ * scale);
}

// Unlike the shape it applies no minimum, so a zero edge gives 0.
float BoxCollider::Volume(const Vec3& scale) const {
    Vec3 s = size_ * scale;
    return s.x * s.y * s.z;
}

}  // namespace engine
