#pragma once
#include "engine/physics/collider.h"

namespace engine {

class BoxCollider : public Collider {
public:
    // Full edge lengths in the node's local space; negative values count as their size.
    const Vec3& size() const { return size_; }
    void SetSize(const Vec3& size);

private:
    std::unique_ptr<ShapeHolder> BuildShape(const Vec3& scale, bool forDynamicBody) const override;
    Bounds LocalBounds(const Vec3& scale) const override;
    float Volume(const Vec3& scale) const override;

    Vec3 size_{1.f};
};

}  // namespace engine
