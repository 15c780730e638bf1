// The same inputs on the same build give the same poses, bit for bit.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "engine/physics/mesh_collider.h"
#include "engine/physics/physics_fixture.h"
#include "engine/physics/sphere_collider.h"

using namespace engine;
using namespace testsupport;

namespace {

// Ten seconds of a small race on a fresh engine: three bikes driven by the game's throttle rule
// and steered by velocity writes, crates knocked about, a ball, a kinematic sweeper, a trigger and
// a mesh ramp. Every body's pose after every frame, as raw floats.
std::vector<float> Replay() {
    Engine e;
    Road(e);
    Box(e, "zone", {0, 0.5f, 40}, {8, 1, 4}, 19)->GetComponent<BoxCollider>()->SetTrigger(true);
    auto ramp = std::make_shared<PhysicsMesh>();
    ramp->vertices = {{-2, 0, 0}, {2, 0, 0}, {2, 0.8f, 4}, {-2, 0.8f, 4}};
    ramp->indices = {0, 2, 1, 0, 3, 2};
    Node* rampNode = e.CreateNode("ramp");
    rampNode->SetLayer(kRoad);
    rampNode->transform().SetPosition({3, 0, 60});
    rampNode->AddComponent<MeshCollider>()->SetMesh(ramp);

    std::vector<Bike> bikes;
    std::vector<Rigidbody*> bodies;
    for (int i = 0; i < 3; ++i) {
        bikes.push_back(MakeBike(e, {-3.f + 3.f * float(i), 0.05f, float(i)}));
        bodies.push_back(bikes.back().body);
    }
    for (int i = 0; i < 6; ++i)
        bodies.push_back(DynamicBox(e, "crate", {-2.f + float(i), 0.5f + float(i % 2), 30.f + 5.f * float(i)},
                                    Vec3(0.6f), 20.f));
    Node* ballNode = e.CreateNode("ball");
    ballNode->transform().SetPosition({0, 3, 20});
    ballNode->AddComponent<SphereCollider>()->SetRadius(0.3f);
    auto* ball = ballNode->AddComponent<Rigidbody>();
    ball->SetVelocity({1, 0, 2});
    bodies.push_back(ball);
    Rigidbody* sweeper = DynamicBox(e, "sweeper", {-6, 0.5f, 50}, {1, 1, 3});
    sweeper->SetKinematic(true);
    bodies.push_back(sweeper);

    std::vector<float> poses;
    for (int frame = 0; frame < 600; ++frame) {
        for (size_t i = 0; i < bikes.size(); ++i) {
            Bike& b = bikes[i];
            b.rear->SetMotorTorque(b.rear->rpm() > 400.f + 50.f * float(i) ? 0.f : 2000.f);
            const float steer = std::sin(float(frame) * 0.02f + float(i)) * 2.f;
            const Vec3 v = b.body->velocity();
            b.body->SetVelocity({steer, std::min(v.y, 0.f), v.z});
        }
        sweeper->node()->transform().SetPosition({-6.f + 0.02f * float(frame), 0.5f, 50});
        e.Step(kFrame);
        for (Rigidbody* rb : bodies) {
            const Transform& t = rb->node()->transform();
            const Vec3 p = t.position();
            const Quat q = t.rotation();
            poses.insert(poses.end(), {p.x, p.y, p.z, q.w, q.x, q.y, q.z});
        }
    }
    return poses;
}

TEST(Determinism, TenSecondReplayGivesIdenticalPoses) {
    const std::vector<float> first = Replay();
    const std::vector<float> second = Replay();
    ASSERT_EQ(first.size(), second.size());
    EXPECT_EQ(std::memcmp(first.data(), second.data(), first.size() * sizeof(float)), 0);
    const size_t last = first.size() - 11 * 7;  // the first body of the last frame
    EXPECT_GT(first[last + 2], 50.f) << "the first bike went somewhere, so the comparison means something";

    // Another world stepped in between leaves nothing behind.
    {
        Engine other;
        Road(other);
        DynamicBox(other, "stray", {0, 3, 0}, Vec3(1));
        for (int i = 0; i < 30; ++i)
            other.Step(kStep);
    }
    const std::vector<float> third = Replay();
    ASSERT_EQ(first.size(), third.size());
    EXPECT_EQ(std::memcmp(first.data(), third.data(), first.size() * sizeof(float)), 0);
}

}  // namespace
