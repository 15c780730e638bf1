// The player's racer with the real physics on a packaged track: its set-up switches, ramming rivals and
// hitting obstacles, rocket pick-ups, and the brake to a halt after the race stops.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "data/state/game_manager.h"
#include "data/tables/ai_template.h"
#include "engine/core/node.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/rigidbody.h"
#include "world/driving_fixture.h"
#include "world/motorcycle_ai.h"

using namespace drivingtest;

namespace {

// Drives the player's racer on a loaded track, beside at most one rival, and checks what it
// reports and how it moves. AddHost places the racer and routes its strike, obstacle and rocket
// events into the fixture's records, which the tests read after stepping the physics. Those
// records last for a whole test, so a test that runs several cases has to empty them itself. The
// order matters: load a track, add the racer, add the rival, start, then step.
class PlayerRacer : public DrivingTest {
public:
    AITemplate row;
    std::vector<float> strikes;
    int obstacles = 0;
    std::vector<engine::Collider*> rockets;

    void SetUp() override {
        DrivingTest::SetUp();
        row.key = "test";
        row.motorList = {MotorcycleTemplate::Tem("1001")};
        row.motorLevel = 1;
        row.waitingDistance = 1000.f;
        row.radarCastDistance = 0.1f;  // it does not dodge
        // With the idling and sprinting scales both at 1, the rival's pacing has no slower or
        // faster limit to move toward, so its speed stays out of the results.
        row.speedScale = 1.f;
        row.idlingScale = 1.f;
        row.sprintScale = 1.f;
        row.pursuitDistance = 10.f;
        row.pursuitWidth = 4.f;
    }

    MotorcycleHost* AddHost(const std::string& vehicle, float x, float z, bool enableStamp = false) {
        MotorcycleHost* host =
            MotorcycleHost::Create(MotorcycleTemplate::Tem(vehicle), 1, map, "dust", enableStamp);
        if (!host) return nullptr;
        host->transform().SetPosition({x, 0.f, z});
        // The steering target starts at the racer's own x, so it runs straight until a test moves
        // the target.
        host->targetX = x;
        host->onStrikeAI.Subscribe([this](float s) { strikes.push_back(s); });
        host->onHitObstacle.Subscribe([this] { ++obstacles; });
        host->onGetRocket.Subscribe([this](engine::Collider* c) { rockets.push_back(c); });
        return host;
    }
    MotorcycleAI* AddRival(float x, float z) {
        MotorcycleAI* rival = MotorcycleAI::Create(map, &row);
        if (rival) {
            rival->transform().SetPosition({x, 0.f, z});
            rival->targetX = x;
        }
        return rival;
    }
};

TEST_F(PlayerRacer, CreateSetsTheSurfaceAndTraceSwitchesByVehicleAndStamps) {
    struct Case {
        const char* vehicle;
        bool enableStamp;
        bool effectZone, tireTrace;
    };
    const Case cases[] = {
        {"1001", false, true, true},   // a motor with a tyre trace
        {"1001", true, true, false},   // stamps draw its marks instead
        {"1003", false, true, false},  // a horse: hooves, no trace
        {"1004", false, true, true},   // the sled's own trace
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.vehicle) + (c.enableStamp ? " with stamps" : ""));
        ASSERT_TRUE(LoadTrack("Tracks/harbor_01"));
        MotorcycleHost* host = AddHost(c.vehicle, 0.f, 5.f, c.enableStamp);
        ASSERT_NE(host, nullptr);
        EXPECT_EQ(map->host(), host);
        EXPECT_EQ(host->groupID, 0);
        EXPECT_EQ(host->defaultTireEffectName, "dust");
        EXPECT_EQ(host->enableEffectZone, c.effectZone);
        EXPECT_EQ(host->enableTireTrace, c.tireTrace);
    }
}

// A contact as the physics reports it: the other side's velocity minus this one's, before the solver.
TEST_F(PlayerRacer, RammingARivalPushesItAwayAndMovesTheTargetTheOtherWay) {
    struct Case {
        const char* name;
        engine::Vec3 relative;
        bool strikes;
        // Half the relative velocity, with the sideways part clamped to 12: 10 gives 5, while 40
        // would give 20 and is cut to 12. The sign follows the relative velocity, since the
        // contact normal below is the same in all the cases.
        engine::Vec3 push;  // what the rival loses
        // The rows fit 0.3 per unit of sideways push, capped at 1.5: a push of 1 shifts the target
        // by 0.3, a push of 5 just reaches 1.5, and 12 stays there. The glancing row has a squared
        // speed of 4 + 12.25 = 16.25, barely over the limit that the last row only equals.
        float targetShift;
    };
    const Case cases[] = {
        {"a side swipe", {10.f, 0.f, 2.f}, true, {5.f, 0.f, 1.f}, 1.5f},
        {"from the other side", {-10.f, 0.f, 2.f}, true, {-5.f, 0.f, 1.f}, -1.5f},
        {"a hard hit clamps sideways", {40.f, 0.f, 0.f}, true, {12.f, 0.f, 0.f}, 1.5f},
        {"a glancing one moves the target less", {2.f, 0.f, 3.5f}, true, {1.f, 0.f, 1.75f}, 0.3f},
        {"a squared speed of 16 is a touch", {4.f, 0.f, 0.f}, false, {0.f, 0.f, 0.f}, 0.f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        strikes.clear();
        ASSERT_TRUE(LoadTrack("Tracks/harbor_01"));
        MotorcycleHost* host = AddHost("1001", -1.f, 10.f);
        MotorcycleAI* rival = AddRival(1.f, 10.f);
        ASSERT_TRUE(host && rival);
        Start(host);
        host->mainRigidbody->SetVelocity({0.f, 0.f, 10.f});
        rival->mainRigidbody->SetVelocity({0.f, 0.f, 10.f});
        // Read after the start and before the contact, so the difference below is the work of the
        // collision alone.
        const float target = host->targetX;

        engine::Collision hit;
        hit.node = rival->node();
        hit.rigidbody = rival->mainRigidbody;
        hit.layer = 11;
        hit.relativeVelocity = c.relative;
        engine::ContactPoint contact;
        contact.point = {0.f, 0.6f, 10.f};
        contact.normal = {-1.f, 0.f, 0.f};
        hit.contacts.push_back(contact);
        // Calling the handler directly, with no physics step in between, keeps the solver from
        // altering the velocities, so they can be compared almost exactly.
        host->OnCollisionEnter(hit);

        ASSERT_EQ(strikes.size(), c.strikes ? 1u : 0u);
        const engine::Vec3 rv = Velocity(rival), hv = Velocity(host);
        EXPECT_NEAR(rv.x, -c.push.x, 1e-4f);
        EXPECT_NEAR(rv.z, 10.f - c.push.z, 1e-4f);
        // What the rival loses along the road the host gains: in the side swipe they go from 10
        // and 10 to 9 and 11.
        EXPECT_NEAR(hv.z, 10.f + c.push.z, 1e-4f);
        EXPECT_NEAR(host->targetX - target, c.targetShift, 1e-4f);
        if (!c.strikes) continue;
        // The event carries the squared length of the push, 25 + 1 = 26 for the side swipe and 144
        // for the clamped hit.
        EXPECT_NEAR(strikes[0], glm::dot(c.push, c.push), 1e-3f);
        Steps(1);
        EXPECT_EQ(rival->currentStateName(), "outControl");
    }
}

TEST_F(PlayerRacer, SteeringIntoARivalRamsItAwayAndAnObstacleRaisesItsEvent) {
    ASSERT_TRUE(LoadTrack("Tracks/harbor_01"));
    MotorcycleHost* host = AddHost("1001", -1.5f, 10.f);
    MotorcycleAI* rival = AddRival(1.2f, 10.f);
    ASSERT_TRUE(host && rival);
    Start(host);
    host->drive = true;
    StepSeconds(2.0);
    // The rival stands between the host and this target, so steering toward it has to bring the
    // two together.
    host->targetX = 4.f;
    bool outOfControl = false;
    float pushed = 0.f;
    for (int i = 0; i < 50 && strikes.empty(); ++i)
        Steps(1);
    ASSERT_FALSE(strikes.empty()) << "the host never rammed the rival";
    // The loss of control and the push may show in different frames, so one is latched and the
    // other kept as a maximum over a few frames after the strike.
    for (int i = 0; i < 5; ++i) {
        Steps(1);
        outOfControl = outOfControl || rival->currentStateName() == "outControl";
        pushed = std::max(pushed, Velocity(rival).x);
    }
    EXPECT_TRUE(outOfControl);
    EXPECT_GT(pushed, 1.f) << "the rival went toward the host";
    // Ramming a rival must not count as an obstacle, and a zero here lets the count of one below
    // belong to the barrel.
    EXPECT_EQ(obstacles, 0);

    // A barrel straight ahead.
    engine::Node* barrel = resources->Instantiate("Entities/MapElement/Obstacle/barrel", nullptr);
    ASSERT_NE(barrel, nullptr);
    const engine::Vec3 p = host->transform().position();
    barrel->transform().SetPosition({p.x, 0.f, p.z + 15.f});
    // Drops the earlier target of 4, which would otherwise carry the racer sideways past the
    // barrel.
    host->targetX = p.x;
    for (int i = 0; i < 150 && obstacles == 0; ++i)
        Steps(1);
    EXPECT_EQ(obstacles, 1);
}

TEST_F(PlayerRacer, ARocketPickUpIsTakenOnceAndSwitchedOff) {
    ASSERT_TRUE(LoadTrack("Tracks/harbor_01"));
    MotorcycleHost* host = AddHost("1001", 0.f, 5.f);
    ASSERT_NE(host, nullptr);
    engine::Node* pickUp = engine.CreateNode("rocket");
    pickUp->SetLayer(16);
    pickUp->transform().SetPosition({0.f, 0.8f, 25.f});
    auto* trigger = pickUp->AddComponent<engine::BoxCollider>();
    trigger->SetSize({3.f, 1.6f, 1.f});
    trigger->SetTrigger(true);
    Start(host);
    host->drive = true;
    StepSeconds(3.0);
    // The trigger's far face is at 25.5, so a racer beyond 27 has certainly driven through it.
    ASSERT_GT(host->transform().position().z, 27.f);
    ASSERT_EQ(rockets.size(), 1u);
    EXPECT_EQ(rockets[0], trigger);
    EXPECT_FALSE(trigger->enabled());
    // Through it again, and a second touch reported by hand.
    host->transform().SetPosition({0.f, 0.f, 15.f});
    StepSeconds(2.0);
    // This call bypasses the physics, so the count stays at one only if the handler itself ignores
    // a pick-up that was already taken.
    host->OnTriggerEnter(trigger);
    EXPECT_EQ(rockets.size(), 1u);
}

// The finish: the throttle is off, the front brake doubled and the drag of 1 stays on every frame, so
// the racer comes to a halt on the road.
TEST_F(PlayerRacer, AfterStopTheRacerBrakesToAHaltWithDragOne) {
    ASSERT_TRUE(LoadTrack("Tracks/harbor_01"));
    MotorcycleHost* host = AddHost("1001", 0.f, 5.f);
    ASSERT_NE(host, nullptr);
    ASSERT_TRUE(host->enableEffectZone) << "the surface step runs for this racer";
    Start(host);
    EXPECT_FLOAT_EQ(host->mcf_horizontal_sensitivity, GameManager::sensitivityValue());
    host->drive = true;
    StepSeconds(4.0);
    ASSERT_GT(Velocity(host).z, 10.f);
    // Stop doubles this field in place, so the original value has to be saved first.
    const float brake = host->mcf_max_brakeTorque;
    map->Stop();
    EXPECT_FALSE(host->drive);
    EXPECT_FLOAT_EQ(host->mcf_max_brakeTorque, 2.f * brake);
    for (int i = 0; i < 100; ++i) {
        Steps(1);
        ASSERT_FLOAT_EQ(host->mainRigidbody->drag(), 1.f) << "frame " << i;
    }
    EXPECT_LT(std::fabs(Velocity(host).z), 0.3f);
    // The field alone would not prove any braking; the doubled torque has to arrive at the wheel.
    EXPECT_FLOAT_EQ(host->frontWheelCollider->brakeTorque(), 2.f * brake);
}

}  // namespace
