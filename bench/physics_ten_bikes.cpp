// Ten two-wheeled racers driving down a long road: physics steps per second, the engine's own frame
// work included. A race runs 50 steps a second; this should leave most of a phone frame free.
#include <benchmark/benchmark.h>

#include <vector>

#include "engine/core/engine.h"
#include "engine/core/node.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/wheel_collider.h"

namespace {

using namespace engine;

// The benchmark lays a straight walled road, places ten racers with AddRacer and drives them
// through one lambda, first 50 times untimed and then in the timed loop. Each call sets the rear
// wheels' torque before stepping the engine. The rear wheel is kept for that throttle, the body
// for the position reported at the end; both are plain pointers into the engine's nodes.
struct Racer {
    Rigidbody* body;
    WheelCollider* rear;
};

Racer AddRacer(Engine& e, const Vec3& at) {
    Node* root = e.CreateNode("racer");
    root->SetLayer(11);
    root->transform().SetPosition(at);
    auto* body = root->AddComponent<Rigidbody>();
    body->SetMass(150.f);
    body->SetDrag(0.1f);
    // Both wheels sit at x = 0, so nothing supports the racer sideways; frozen rotation keeps it
    // upright.
    body->SetConstraints(RigidbodyConstraints::FreezeRotation);
    Node* chassis = root->CreateChild("body");
    chassis->SetLayer(11);
    chassis->transform().SetLocalPosition({0, 0.6f, 0});
    chassis->AddComponent<BoxCollider>()->SetSize({0.4f, 0.5f, 1.6f});
    WheelCollider* wheels[2];
    for (int i = 0; i < 2; ++i) {
        Node* n = root->CreateChild(i ? "rearwheelCollider" : "frontwheelCollider");
        n->SetLayer(9);
        n->transform().SetLocalPosition({0, 0.5f, i ? -0.7f : 0.7f});
        wheels[i] = n->AddComponent<WheelCollider>();
        wheels[i]->SetRadius(0.26f);
    }
    return {body, wheels[1]};
}

void BM_TenBikesOnALongRoad(benchmark::State& state) {
    Engine e;
    PhysicsWorld::Of(e);
    // Two kilometres of road in 50 m segments, with walls on both sides.
    for (int i = 0; i < 40; ++i) {
        // Centres lie one segment length apart, so the boxes meet without gaps: the first covers z
        // 0 to 50, the last 1950 to 2000.
        const float z = 25.f + 50.f * float(i);
        Node* road = e.CreateNode("segment");
        road->SetLayer(10);
        // Half the 1 m thickness below zero, which puts the road's surface at y = 0.
        road->transform().SetPosition({0, -0.5f, z});
        road->AddComponent<BoxCollider>()->SetSize({8, 1, 50});
        for (float x : {-4.5f, 4.5f}) {
            Node* wall = e.CreateNode("boundary");
            wall->SetLayer(15);
            wall->transform().SetPosition({x, 0.5f, z});
            wall->AddComponent<BoxCollider>()->SetSize({1, 1, 50});
        }
    }
    std::vector<Racer> racers;
    // Two rows of five, the integer division choosing the row: racer 0 starts at x -3, z 4 and
    // racer 7 at x 0, z 8.
    for (int i = 0; i < 10; ++i)
        racers.push_back(AddRacer(e, {-3.f + float(i % 5) * 1.5f, 0.05f, 4.f + 4.f * float(i / 5)}));
    auto frame = [&] {
        // Full torque up to 500 rpm and none above it holds the speed near 13.6 m/s for a rolling
        // 0.26 m wheel.
        for (Racer& r : racers)
            r.rear->SetMotorTorque(r.rear->rpm() > 500.f ? 0.f : 2000.f);
        e.Step(0.02);
    };
    for (int i = 0; i < 50; ++i)
        frame();  // settled on their wheels
    for (auto _ : state)
        frame();
    state.counters["steps_per_second"] =
        benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["lead_z"] = racers[0].body->node()->transform().position().z;
}
// The fixed count keeps the racers on the road: with the settling it makes 101 s, about 1.4 km at
// the throttled speed.
BENCHMARK(BM_TenBikesOnALongRoad)->Unit(benchmark::kMicrosecond)->Iterations(5000);

}  // namespace
