// Racers driven headless by the real physics on packaged tracks: speed caps, idling, braking, ribbons,
// ramps and air time, losing control and steering between the walls.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/lite_fsm.h"
#include "data/tables/motorcycle_attribute_template.h"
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
