#pragma once
#include "engine/physics/collider.h"

namespace engine {

// Scaled by the largest axis of the node's scale.
class SphereCollider : public Collider {
public:
    float radius() const { return radius_; }
    void SetRadius(float radius);

private:
    std::unique_ptr<ShapeHolder> BuildShape(const Vec3& scale, bool forDynamicBody) const override;
    Bounds LocalBounds(const Vec3& scale) const override;
    float Volume(const Vec3& scale) const override;

    float radius_ = 0.5f;
};

}  // namespace engine
