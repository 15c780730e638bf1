/*
 * Builds test scenes in whichever engine the caller passes in, so a test can run several engines
 * side by side. Static scenery and dynamic boxes share one box builder, while the bike is
 * assembled node by node with its colliders on child nodes. The fixture at the end wraps the same
 * builders around its own engine. The returned pointers refer to objects created through that
 * engine and must not be used after it is gone.
 */
#pragma once
// Builders for the scenery and bodies the physics tests use, and a fresh engine with its physics
// world stepped one fixed step (0.02 s) per frame.
#include <cmath>

#include "engine/core/node.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/wheel_collider.h"
#include "support/engine_fixture.h"

namespace testsupport {

constexpr double kStep = 0.02;
constexpr int kRoad = 10, kMotor = 11, kWheel = 9;

// The pointers stay null until MakeBike fills them, so speed() needs a finished bike.
struct Bike {
    engine::Node* root = nullptr;
    engine::Rigidbody* body = nullptr;
    engine::BoxCollider* chassis = nullptr;
    engine::WheelCollider* front = nullptr;
    engine::WheelCollider* rear = nullptr;
    // Counts only motion along z, with its sign: a velocity of (3, 0, 4) gives 4, not the length
    // 5.
    float speed() const { return body->velocity().z; }
};

// The rpm at which a wheel of this radius rolls at this speed.
inline float RpmFor(float speed, float radius) {
    // Speed over radius is radians per second, and 60 / 2π turns that into turns per minute. At
    // speed 10 and radius 0.26 this is 38.5 rad/s, or about 367 rpm. The radius must not be zero.
    return speed / radius * 60.f / (2.f * engine::math::kPi);
}

// Size is the full extent and pos the centre. No Rigidbody is added here; DynamicBox does that on
// top.
inline engine::Node* Box(engine::Engine& e, const char* name, const engine::Vec3& pos,
                         const engine::Vec3& size, int layer = 0,
                         const engine::Quat& rot = engine::Quat(1, 0, 0, 0)) {
    engine::Node* n = e.CreateNode(name);
    n->SetLayer(layer);
    n->transform().SetPositionAndRotation(pos, rot);
    n->AddComponent<engine::BoxCollider>()->SetSize(size);
    return n;
}

// A long flat road with its top at y = 0 (or tilted about its own centre).
inline engine::Node* Road(engine::Engine& e, const engine::Quat& rot = engine::Quat(1, 0, 0, 0),
                          float length = 400.f) {
    // The half-thickness offset is rotated with the road, so the middle of its top face stays at
    // the origin at any tilt. A plain drop of 0.5 would shift the surface once the road is tilted.
    return Box(e, "road", rot * engine::Vec3(0, -0.5f, 0), engine::Vec3(20, 1, length), kRoad, rot);
}

inline engine::Rigidbody* DynamicBox(engine::Engine& e, const char* name, const engine::Vec3& pos,
                                     const engine::Vec3& size, float mass = 1.f, int layer = 0) {
    engine::Node* n = Box(e, name, pos, size, layer);
    auto* rb = n->AddComponent<engine::Rigidbody>();
    rb->SetMass(mass);
    return rb;
}

// Two in-line wheels under a box body, rotations frozen, as the game's racers are built.
inline Bike MakeBike(engine::Engine& e, const engine::Vec3& pos,
                     const engine::Quat& rot = engine::Quat(1, 0, 0, 0)) {
    Bike b;
    b.root = e.CreateNode("bike");
    b.root->SetLayer(kMotor);
    b.root->transform().SetPositionAndRotation(pos, rot);
    b.body = b.root->AddComponent<engine::Rigidbody>();
    b.body->SetMass(150.f);
    b.body->SetDrag(0.1f);
    // Two wheels in one line give no sideways support, so a body free to roll would topple.
    b.body->SetConstraints(engine::RigidbodyConstraints::FreezeRotation);
    engine::Node* chassis = b.root->CreateChild("body");
    chassis->SetLayer(kMotor);
    // With a height of 0.5 the box spans y 0.35 to 0.85 above the root, which leaves the space
    // below it to the wheels.
    chassis->transform().SetLocalPosition({0, 0.6f, 0});
    b.chassis = chassis->AddComponent<engine::BoxCollider>();
    b.chassis->SetSize({0.4f, 0.5f, 1.6f});
    // Uses b.root, so it can only be called once the root node exists.
    auto wheel = [&](const char* name, float z) {
        engine::Node* n = b.root->CreateChild(name);
        n->SetLayer(kWheel);
        n->transform().SetLocalPosition({0, 0.5f, z});
        auto* w = n->AddComponent<engine::WheelCollider>();
        w->SetRadius(0.26f);
        w->SetSuspensionDistance(0.3f);
        return w;
    };
    b.front = wheel("frontwheelCollider", 0.7f);
    b.rear = wheel("rearwheelCollider", -0.7f);
    return b;
}

class PhysicsTest : public EngineTest {
protected:
    // Fetching the world here makes it exist before SetUp and the test body run. The engine member
    // belongs to the base class and is therefore already constructed.
    engine::PhysicsWorld& world = engine::PhysicsWorld::Of(engine);

    // Fifty steps simulate one second.
    void Steps(int n) { Frames(n, kStep); }

    engine::Node* Box(const char* name, const engine::Vec3& pos, const engine::Vec3& size, int layer = 0,
                      const engine::Quat& rot = engine::Quat(1, 0, 0, 0)) {
        // The qualifier is required: the member hides the free function of the same name, and an
        // unqualified call would find only the member, which takes no engine.
        return testsupport::Box(engine, name, pos, size, layer, rot);
    }
    engine::Node* Road(const engine::Quat& rot = engine::Quat(1, 0, 0, 0), float length = 400.f) {
        return testsupport::Road(engine, rot, length);
    }
    engine::Rigidbody* DynamicBox(const char* name, const engine::Vec3& pos, const engine::Vec3& size,
                                  float mass = 1.f, int layer = 0) {
        return testsupport::DynamicBox(engine, name, pos, size, mass, layer);
    }
    Bike MakeBike(const engine::Vec3& pos, const engine::Quat& rot = engine::Quat(1, 0, 0, 0)) {
        return testsupport::MakeBike(engine, pos, rot);
    }
};

}  // namespace testsupport
