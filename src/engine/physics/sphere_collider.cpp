/*
 * Builds a Bullet sphere, its bounds and its volume from one radius times the largest axis of the
 * scale.
 */
#include "engine/physics/sphere_collider.h"

#include "engine/physics/physics_internal.h"

namespace engine {

void SphereCollider::SetRadius(float radius) {
    radius_ = SizeOf(radius);
    ShapeChanged();
}

std::unique_ptr<ShapeHolder> SphereCollider::BuildShape(const Vec3& scale, bool) const {
    auto holder = std::make_unique<ShapeHolder>();
    // The floor keeps a zero radius or scale from making an empty shape. Radius 0.5 at scale
    // (1,2,1) gives 1.
    holder->shape = std::make_unique<btSphereShape>(std::max(radius_ * MaxOf(scale), kMinExtent));
    return holder;
}

Bounds SphereCollider::LocalBounds(const Vec3& scale) const {
    return Bounds(Vec3(0.f), Vec3(2.f * radius_ * MaxOf(scale)));
}

float SphereCollider::Volume(const Vec3& scale) const {
    float r = radius_ * MaxOf(scale);
    return 4.f / 3.f * math::kPi * r * r * r;
}

}  // namespace engine
