#pragma once
#include "engine/physics/collider.h"

namespace engine {

// A cylinder with round caps along one local axis; height is end to end, caps included.
class CapsuleCollider : public Collider {
public:
    enum class Axis { X = 0, Y = 1, Z = 2 };

    float radius() const { return radius_; }
    void SetRadius(float radius);
    float height() const { return height_; }
    void SetHeight(float height);
    Axis direction() const { return direction_; }
    void SetDirection(Axis axis);

private:
    std::unique_ptr<ShapeHolder> BuildShape(const Vec3& scale, bool forDynamicBody) const override;
    Bounds LocalBounds(const Vec3& scale) const override;
    float Volume(const Vec3& scale) const override;
    // Radius and half the straight part at this scale.
    void Scaled(const Vec3& scale, float& radius, float& halfStraight) const;

    float radius_ = 0.5f;
    float height_ = 2.f;
    Axis direction_ = Axis::Y;
};

}  // namespace engine
