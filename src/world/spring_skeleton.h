#pragma once
// Runs a model's spring bones after the animation pose of every frame, under one gravity that wanders
// with Perlin noise so that hair and cloth never hang quite still.
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/mathx.h"
#include "engine/core/object.h"
#include "world/spring_bone.h"

namespace ZP {

class SpringCollider;

class SpringSkeleton : public engine::Component {
public:
    engine::Vec3 Gravity{0.f, -0.0001f, 0.f};
    engine::Vec3 RandomGravity{0.f};
    float RandomGravitySpeed = 1.f;
    float StiffnessScale = 0.01f;
    float DynamicRatio = 1.f;
    float DragScale = 0.4f;
    std::vector<engine::Weak<SpringCollider>> Colliders;
    std::vector<SpringBone> Bones;

    // How the model names them; resolved below the skeleton when it starts.
    struct BoneNames {
        std::string bone, tip;
        float Stiffness = 1.f, Radius = 0.05f, Drag = 1.f, DynamicRatio = 1.f;
    };
    std::vector<BoneNames> boneNames;
    std::vector<std::string> colliderNames;

    // One spring step at game time `now`.
    void Step(float now);

protected:
    void Start() override;
    void LateUpdate() override;
};

}  // namespace ZP
