/*
 * Simulates a bone's tip as a point in world space and turns the bone towards it. Init records the
 * rest pose and length, which each UpdateSpring call starts from. Between calls only currTipPos
 * and prevTipPos carry the motion, their difference serving as velocity.
 */
#include "world/spring_bone.h"

#include "engine/core/node.h"
#include "world/spring_collider.h"

namespace ZP {

namespace {

engine::Vec3 Unit(const engine::Vec3& v) {
    const float l = glm::length(v);
    return l <= 1e-5f ? engine::Vec3(0.f) : v / l;
}

}  // namespace

void SpringBone::Init() {
    engine::Node* bone = node.get();
    engine::Node* tip = FixNode.get();
    if (!bone || !tip) return;
    initialLocalRotation = bone->transform().localRotation();
    initialTipDirection = Unit(tip->transform().localPosition());
    springLength = glm::length(bone->transform().position() - tip->transform().position());
    currTipPos = prevTipPos = tip->transform().position();
}

void SpringBone::KeepLength(const engine::Vec3& bonePos) {
    currTipPos = bonePos + Unit(currTipPos - bonePos) * springLength;
}

void SpringBone::UpdateSpring(float dynamicRatio, const engine::Vec3& gravity, float dragScale,
                              float stiffnessScale, const std::vector<SpringCollider*>& colliders) {
    engine::Node* bone = node.get();
    const float ratio = DynamicRatio * dynamicRatio;
    if (!bone || ratio <= 0.f) return;
    engine::Transform& t = bone->transform();
    // Back to rest first, so the stiffness pull aims along the rest direction and turns don't pile
    // up over calls.
    t.SetLocalRotation(initialLocalRotation);
    const engine::Vec3 bonePos = t.position();

    const engine::Vec3 old = currTipPos;
    // Drag cancels part of the carried motion: a product of 0.4 keeps 60% of the last step, 1
    // keeps none. Gravity and stiffness are displacements per call, not scaled by time.
    currTipPos = currTipPos + gravity + (prevTipPos - currTipPos) * Drag * dragScale +
                 (t.rotation() * initialTipDirection) * Stiffness * stiffnessScale +
                 (currTipPos - prevTipPos);
    KeepLength(bonePos);
    for (SpringCollider* collider : colliders) {
        if (!collider || !collider->node()) continue;
        const engine::Vec3 center = collider->transform().position();
        const float r = Radius + collider->Radius;
        if (glm::length(currTipPos - center) < r) {
            currTipPos = center + Unit(currTipPos - center) * r;
            KeepLength(bonePos);
        }
    }
    prevTipPos = old;

    const engine::Vec3 a = t.rotation() * initialTipDirection;
    const engine::Quat q = engine::math::FromToRotation(a, currTipPos - bonePos);
    // The ratio weakens only the visible turn, not the tip's simulation: 0.5 on bone and skeleton
    // gives 0.25.
    t.SetRotation(engine::math::Lerp(t.rotation(), q * t.rotation(), ratio));
}

}  // namespace ZP
