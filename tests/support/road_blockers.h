#pragma once
// What would stand in a racer's way at a spot of the road: the colliders of cars (whole or broken),
// walkers and obstacles in its lane and the lanes beside it, from just behind it to 10 m ahead.
#include <string>

#include "engine/core/engine.h"
#include "engine/core/node.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "ui/zp_utils.h"

namespace testsupport {

// The names of the blocking nodes, one a line; empty when the way is clear.
inline std::string BlockersAhead(engine::Engine& e, const engine::Vec3& at) {
    const auto mask = static_cast<engine::LayerMask>(ZPUtils::NameToLayer({"Vehicle", "Walker", "Obstacle"}));
    std::string names;
    for (engine::Collider* c : engine::PhysicsWorld::Of(e).OverlapBox(at + engine::Vec3(0.f, 1.5f, 4.5f),
                                                                      engine::Vec3(3.f, 1.5f, 5.5f),
                                                                      engine::Quat(1, 0, 0, 0), mask))
        if (!c->node()->isBeingDestroyed()) names += c->node()->name() + "\n";
    return names;
}

}  // namespace testsupport
