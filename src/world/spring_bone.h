#pragma once
// One bone of a spring chain (hair, cloth, a tail): its tip swings with inertia, gravity and a pull back
// to the animated pose, stays at the bone's length and out of the colliders, and the bone turns to it.
#include <vector>

#include "engine/core/mathx.h"
#include "engine/core/object.h"

namespace engine {
class Node;
}

namespace ZP {

class SpringCollider;

class SpringBone {
public:
    engine::Weak<engine::Node> node;
    // The child that marks the bone's tip.
    engine::Weak<engine::Node> FixNode;
    float Stiffness = 1.f;
    float Radius = 0.05f;
    float Drag = 1.f;
    float DynamicRatio = 1.f;

    void Init();
    void UpdateSpring(float dynamicRatio, const engine::Vec3& gravity, float dragScale, float stiffnessScale,
                      const std::vector<SpringCollider*>& colliders);

    engine::Quat initialLocalRotation = engine::math::Identity();
    engine::Vec3 initialTipDirection{0.f};
    engine::Vec3 currTipPos{0.f};
    engine::Vec3 prevTipPos{0.f};
    float springLength = 0.f;

private:
    void KeepLength(const engine::Vec3& bonePos);
};

}  // namespace ZP
