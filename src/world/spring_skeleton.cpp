/*
 * Builds spring bones and colliders from node names, then steps them together each LateUpdate.
 * Start must run first, since it fills the lists that Step reads. Step works out one gravity for
 * the whole skeleton and hands it to each bone with the shared scales.
 */
#include "world/spring_skeleton.h"

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/node.h"
#include "world/spring_collider.h"

namespace ZP {

void SpringSkeleton::Start() {
    auto find = [this](const std::string& name) -> engine::Node* {
        engine::Node* found = name.empty() ? nullptr : node()->FindDeep(name);
        if (!found)
            LOG_ERROR("world") << "spring skeleton '" << node()->name() << "': no node '" << name << "'";
        return found;
    };
    for (const BoneNames& names : boneNames) {
        SpringBone bone;
        bone.node = find(names.bone);
        bone.FixNode = find(names.tip);
        bone.Stiffness = names.Stiffness;
        bone.Radius = names.Radius;
        bone.Drag = names.Drag;
        bone.DynamicRatio = names.DynamicRatio;
        // Added even when a name wasn't found, so Bones keeps the order of boneNames.
        Bones.push_back(bone);
    }
    for (const std::string& name : colliderNames)
        if (engine::Node* n = find(name)) {
            auto* collider = n->GetComponent<SpringCollider>();
            if (!collider) LOG_ERROR("world") << "spring skeleton: '" << name << "' has no SpringCollider";
            if (collider) Colliders.emplace_back(collider);
        }
    for (SpringBone& bone : Bones)
        bone.Init();
}

void SpringSkeleton::LateUpdate() {
    Step(float(engine().time().time()));
}

void SpringSkeleton::Step(float now) {
    // Noise near 0 to 1 is centred on zero: 0.8 adds 0.3 of RandomGravity.
    const float noise = engine::math::PerlinNoise(now * RandomGravitySpeed, 0.f);
    const engine::Vec3 g = Gravity + RandomGravity * (noise - 0.5f);
    std::vector<SpringCollider*> colliders;
    colliders.reserve(Colliders.size());
    for (const auto& c : Colliders)
        colliders.push_back(c.get());
    // List order matters: a child listed after its parent starts from the parent's new rotation.
    for (SpringBone& bone : Bones)
        bone.UpdateSpring(DynamicRatio, g, DragScale, StiffnessScale, colliders);
}

}  // namespace ZP
