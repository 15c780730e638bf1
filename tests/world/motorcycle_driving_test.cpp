// Racers driven headless by the real physics on packaged tracks: speed caps, idling, braking, ribbons,
// ramps and air time, losing control and steering between the walls.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/lite_fsm.h"
#include "data/tables/motorcycle_attribute_template.h"
#include "engine/physics/collider.h"
#include "support/frame_pattern.h"
#include "world/driving_fixture.h"
#include "world/map_element_jumping_platform.h"
#include "world/motorcycle.h"

using namespace drivingtest;

namespace {

// Mean forward speed over the next seconds.
float MeanSpeed(DrivingTest& t, Motorcycle* racer, double seconds) {
    const int n = static_cast<int>(seconds / kStep + 0.5);
    float sum = 0.f;
    for (int i = 0; i < n; ++i) {
        t.Steps(1);
        sum += DrivingTest::Velocity(racer).z;
    }
    return sum / static_cast<float>(n);
}

}  // namespace

using Driving = DrivingTest;

// Every vehicle at its first and last level: the throttle holds the speed its rpm limit gives within
// 3 %, a lifted finger holds the idle limit within 8 %, and the brake stops it.
TEST_F(Driving, EachVehicleHoldsItsTopSpeedIdlesAtItsLimitAndBrakes) {
    const char* vehicles[] = {"1001", "1002", "1003", "1004", "1005", "1006", "1007", "1008"};
    for (const char* vehicle : vehicles) {
        for (int level : {1, 5}) {
            SCOPED_TRACE(std::string("vehicle ") + vehicle + " level " + std::to_string(level));
            ASSERT_TRUE(LoadTrack("Tracks/harbor_01"));
            Motorcycle* racer = AddRacer(vehicle, level, 0.f, 5.f);
            ASSERT_NE(racer, nullptr);
            Start(racer);
            racer->drive = true;
            StepSeconds(5.0);
            const float top = SpeedAtRpm(racer->mcf_max_rpm);
            EXPECT_NEAR(MeanSpeed(*this, racer, 1.0), top, top * 0.03f);

            racer->idlingDrive = true;
            StepSeconds(2.5);
            const float idle = SpeedAtRpm(racer->mcf_idle_drive_rpm);
            EXPECT_NEAR(MeanSpeed(*this, racer, 1.0), idle, idle * 0.08f);

            racer->idlingDrive = false;
            racer->drive = false;
            StepSeconds(2.5);
            EXPECT_LT(std::fabs(Velocity(racer).z), 0.5f);
            EXPECT_FALSE(racer->isAccelerating());
            EXPECT_NEAR(racer->transform().position().x, 0.f, 0.1f);
        }
    }
}

// The first ribbon of the Gauntlet: every frame on it asks for a boost, the impulses come at least
// 0.3 s apart, and the boost ends (false) its duration after the last frame on the ribbon.
TEST_F(Driving, ARibbonBoostsWithImpulsesAtMostEvery0_3sThenTheBoostEnds) {
    ASSERT_TRUE(LoadTrack("Tracks/gauntlet_01"));
    Motorcycle* racer = AddRacer("1001", 1, 2.5f, 25.f);
    ASSERT_NE(racer, nullptr);
    std::vector<std::pair<double, bool>> events;
    racer->onAccelerate.Subscribe([&](bool on) { events.emplace_back(engine.time().time(), on); });
    Start(racer);
    racer->drive = true;
    double lastOnRibbon = -1.0;
    for (int i = 0; i < 400 && racer->transform().position().z < 120.f; ++i) {
        Steps(1);
        engine::WheelHit hit;
        if (racer->rearWheelCollider->GetGroundHit(hit) && hit.collider && hit.collider->layer() == 13)
            lastOnRibbon = engine.time().time();
    }
    ASSERT_GT(lastOnRibbon, 0.0) << "the racer never reached the ribbon";
    ASSERT_GE(events.size(), 2u);
    double lastImpulse = -1.0;
    for (const auto& [time, on] : events) {
        if (!on) continue;
        if (lastImpulse >= 0.0) {
            EXPECT_GT(time - lastImpulse, 0.3 - 1e-6);
        }
        lastImpulse = time;
    }
    EXPECT_TRUE(events.front().second);
    EXPECT_FALSE(events.back().second);
    const double boostEnd = events.back().first;
    EXPECT_NEAR(boostEnd - lastOnRibbon, racer->mcf_accelerate_duration, 2 * kStep + 0.02);
}

namespace {

struct RampCase {
    const char* name;
    float x, z;  // the platform on gauntlet_01
    bool rocket;
};

}  // namespace

// The rocket ramp leads to air time with both events, the exit after the air time; a plain ramp jumps
// and reaches air time without either event. Both land and run again.
TEST_F(Driving, ARampLeadsToHangTimeWithTheRocketEventsOnlyFromARocketRamp) {
    const RampCase cases[] = {{"rocket ramp", 0.f, 756.f, true}, {"plain ramp", 2.f, 495.f, false}};
    for (const RampCase& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(LoadTrack("Tracks/gauntlet_01"));
        Motorcycle* racer = AddRacer("1001", 1, c.x, c.z - 22.f);
        ASSERT_NE(racer, nullptr);
        std::vector<std::string> seen;
        // Where the platform was: the map may have removed it behind the racer by the end.
        float enteredZ = -1.f;
        double enterTime = 0.0, exitTime = 0.0;
        racer->onStartJump.Subscribe([&] { seen.push_back("jump"); });
        racer->onHangTimeEnter.Subscribe([&](MapElementJumpingPlatform* p) {
            enteredZ = p ? p->transform().position().z : -1.f;
            enterTime = engine.time().time();
            seen.push_back("enter");
        });
        racer->onHangTimeExit.Subscribe([&] {
            exitTime = engine.time().time();
            seen.push_back("exit");
        });
        std::vector<std::string> states;
        Start(racer);
        racer->drive = true;
        for (int i = 0; i < 400; ++i) {
            Steps(1);
            const std::string s = racer->currentStateName();
            if (states.empty() || states.back() != s) states.push_back(s);
            if (states.size() >= 4 && states.back() == "running") break;
        }
        EXPECT_EQ(states, (std::vector<std::string>{"running", "jumping", "hangTime", "running"}));
        if (c.rocket) {
            EXPECT_EQ(seen, (std::vector<std::string>{"jump", "enter", "exit"}));
            EXPECT_NEAR(enteredZ, c.z, 0.01f);
            EXPECT_NEAR(exitTime - enterTime, racer->bulletTimeDuration, 2 * kStep + 1e-3);
        } else {
            EXPECT_EQ(seen, (std::vector<std::string>{"jump"}));
        }
    }
}

// Out of control the racer coasts without torque or brake and takes back the wheel after 0.3 s,
// steering toward where it then is.
TEST_F(Driving, OutOfControlReturnsToRunningAfter0_3s) {
    ASSERT_TRUE(LoadTrack("Tracks/harbor_01"));
    Motorcycle* racer = AddRacer("1001", 1, 0.f, 5.f);
    Start(racer);
    racer->drive = true;
    StepSeconds(1.0);
    racer->targetX = 3.f;
    racer->mainFSM.SetNextState("outControl");
    Steps(1);
    ASSERT_EQ(racer->currentStateName(), "outControl");
    const double entered = engine.time().time();
    EXPECT_EQ(racer->rearWheelCollider->motorTorque(), 0.f);
    EXPECT_EQ(racer->frontWheelCollider->brakeTorque(), 0.f);
    while (racer->currentStateName() == "outControl" && engine.time().time() - entered < 1.0)
        Steps(1);
    EXPECT_EQ(racer->currentStateName(), "running");
    EXPECT_NEAR(engine.time().time() - entered, 0.3, 2 * kStep + 1e-3);
    EXPECT_NEAR(racer->targetX, racer->transform().position().x, 0.5f);
    EXPECT_LT(racer->targetX, 1.f);
}

// A target past a wall is clamped to the point short of it and the racer settles there without
// touching the wall, on either side.
TEST_F(Driving, SteeringReachesTargetXShortOfTheWalls) {
    for (float side : {-1.f, 1.f}) {
        SCOPED_TRACE(side);
        ASSERT_TRUE(LoadTrack("Tracks/harbor_01"));
        Motorcycle* racer = AddRacer("1001", 1, 0.f, 5.f);
        Start(racer);
        racer->drive = true;
        racer->targetX = side * 20.f;
        StepSeconds(4.0);
        // The wall's inner face is at 5 m; the point short of it is 0.675 m in.
        EXPECT_NEAR(racer->targetX, side * 4.325f, 0.01f);
        EXPECT_NEAR(racer->transform().position().x, side * 4.325f, 0.15f);
        EXPECT_GT(Velocity(racer).z, 10.f);
    }
}

// Every vehicle over every ramp of the Gauntlet, approached in its lane: the racer leaves the ground,
// lands and runs on for a second, and stays upright (no roll or yaw, pitch within a ramp's) and on the road
// through the whole flight.
TEST_F(Driving, OverTheJumpsTheRacerStaysUprightAndOnTheRoad) {
    const RampCase ramps[] = {{"495", 2.f, 495.f, false},
                              {"756", 0.f, 756.f, true},
                              {"1002", 2.f, 1002.f, false},
                              {"1143", 0.f, 1143.f, false}};
    for (const char* vehicle : {"1001", "1002", "1003", "1004", "1005", "1006", "1007", "1008"}) {
        for (const RampCase& c : ramps) {
            SCOPED_TRACE(std::string(vehicle) + " ramp at " + c.name);
            ASSERT_TRUE(LoadTrack("Tracks/gauntlet_01"));
            Motorcycle* racer = AddRacer(vehicle, 3, c.x, c.z - 22.f);
            Start(racer);
            racer->drive = true;
            bool flew = false;
            int landed = 0;  // steps running on the ground since the flight
            for (int i = 0; i < 300 && landed < 50; ++i) {
                Steps(1);
                const engine::Vec3 p = racer->transform().position();
                const engine::Vec3 e = racer->transform().eulerAngles();
                auto wrap = [](float a) { return a > 180.f ? a - 360.f : a; };
                flew = flew || racer->currentStateName() == "hangTime";
                ASSERT_LT(std::fabs(wrap(e.y)), 0.5f) << "step " << i;
                ASSERT_LT(std::fabs(wrap(e.z)), 0.5f) << "step " << i;
                ASSERT_LT(std::fabs(wrap(e.x)), 40.f) << "step " << i;
                ASSERT_GT(p.y, -0.3f) << "step " << i;
                ASSERT_LT(std::fabs(p.x), 5.f) << "step " << i;
                const bool down =
                    racer->currentStateName() == "running" && racer->rearWheelCollider->isGrounded();
                landed = flew && down ? landed + 1 : 0;
            }
            EXPECT_TRUE(flew);
            EXPECT_GE(landed, 50) << "the racer did not land and run on";
        }
    }
}

// A racer held level eases back from a pitch it is given by hand, even after many steps found it level:
// the levelling works from the rotation it finds, not the one it last set.
TEST_F(Driving, AHeldLevelRacerTippedByHandEasesBackFromTheNewPitch) {
    ASSERT_TRUE(LoadTrack("Tracks/harbor_01"));
    Motorcycle* racer = AddRacer("1001", 1, 0.f, 5.f);
    ASSERT_NE(racer, nullptr);
    Start(racer);
    Steps(5);
    ASSERT_EQ(racer->mainRigidbody->constraints(), engine::RigidbodyConstraints::FreezeRotation);
    ASSERT_LT(std::fabs(racer->transform().eulerAngles().x), 1e-3f);

    racer->transform().SetEulerAngles({20.f, 0.f, 0.f});
    Steps(1);
    // One step takes a share of the fixed step's length off the pitch.
    EXPECT_NEAR(racer->transform().eulerAngles().x, 20.f * (1.f - float(kStep)), 0.05f);
    Steps(1);
    EXPECT_NEAR(racer->transform().eulerAngles().x, 20.f * (1.f - float(kStep)) * (1.f - float(kStep)),
                0.05f);
}

// A racer lifted onto the back of a rival riding alongside stands above the road's edges, where its
// boundary rays pass over them: with the finger holding its target, it still steers off the rival and
// runs on the road again.
TEST_F(Driving, ARacerLiftedOntoARivalsBackSteersOffItOntoTheRoad) {
    for (float side : {-1.f, 1.f}) {
        SCOPED_TRACE(side);
        ASSERT_TRUE(LoadTrack("Tracks/harbor_01"));
        Motorcycle* rival = AddRacer("1001", 1, 0.f, 5.f);
        Motorcycle* racer = AddRacer("1001", 1, 3.f, 5.f);
        ASSERT_NE(rival, nullptr);
        ASSERT_NE(racer, nullptr);
        Start(racer);
        rival->drive = true;
        racer->drive = true;
        StepSeconds(1.0);
        // On the rival's back, 0.8 m ahead of its middle, as the race carried the player.
        const engine::Vec3 under = rival->transform().position();
        racer->transform().SetPosition({under.x, under.y + 1.4f, under.z + 0.8f});
        racer->mainRigidbody->SetVelocity(Velocity(rival));
        Steps(1);
        ASSERT_GT(racer->transform().position().y, 1.f) << "the racer is not on the rival's back";
        for (int i = 0; i < 100; ++i) {
            racer->targetX = side * 3.f;
            Steps(1);
        }
        const engine::Vec3 p = racer->transform().position();
        EXPECT_NEAR(p.x, side * 3.f, 0.5f) << "y " << p.y;
        EXPECT_LT(p.y, 0.1f) << "still carried";
        EXPECT_TRUE(racer->rearWheelCollider->isGrounded());
    }
}
