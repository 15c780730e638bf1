// The racer's rules on small roads of the test's own, stepped frame by frame: the torque and brake
// table, clamping the target between boundaries that may be missing, the smoothed sideways factor,
// level clamping, ground marks, hoof marks, the leader's crown, the boost's 0.3 s rule, launches
// from a level platform, surfaces, tyre traces, the start capacity and the kart's and horse's extras.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "data/tables/motorcycle_attribute_template.h"
#include "engine/anim/animator.h"
#include "engine/render/line_renderer.h"
#include "engine/render/mesh_renderer.h"
#include "world/driving_fixture.h"
#include "world/motorcycle.h"
#include "world/player.h"

using namespace drivingtest;

namespace {

// A 40 m floor on that layer (10 road, 19 slow zone), with walls of the "Boundary" layer whose inner
// faces are at the given x (none for 0). A level platform floor is a jumping platform on the ribbon
// layer whose top lies 5 cm below the road.
std::string SegmentPrefab(int floorLayer, float leftWall, float rightWall, bool levelPlatform = false) {
    auto wall = [](float face, float side) {
        const float cx = face + side * 0.25f;
        return R"(, {"name": "wall", "layer": 15, "transform": {"position": [)" + std::to_string(cx) +
               R"(, 0.5, 20], "scale": [0.5, 1, 40]}, "components": [{"type": "BoxCollider", "size": [1, 1, 1]}]})";
    };
    const std::string platform = levelPlatform ? R"({"type": "MapElementJumpingPlatform"}, )" : "";
    std::string text = R"({"children": [{"name": "road", "layer": )" +
                       std::to_string(levelPlatform ? 13 : floorLayer) +
                       R"(, "transform": {"position": [0, )" + (levelPlatform ? "-0.15" : "-0.1") +
                       R"(, 20], "scale": [10, 0.2, 40]},
        "components": [)" +
                       platform + R"({"type": "MeshFilter", "mesh": "Cube"}, {"type": "MeshRenderer"},
                       {"type": "BoxCollider", "size": [1, 1, 1]}]})";
    if (leftWall != 0.f) text += wall(leftWall, -1.f);
    if (rightWall != 0.f) text += wall(rightWall, 1.f);
    return text + "]}";
}

class RacerLogic : public DrivingTest {
public:
    // A 120 m track of that segment (a shorter one would be recycled under the racer).
    bool Road(const std::string& prefab) {
        content.Write("Entities/Map/Segments/test/road.prefab", prefab);
        resources->UnloadAsset(engine::AssetKind::Prefab, "Entities/Map/Segments/test/road");
        content.Write(
            "Tracks/test.json",
            R"({"MapSegments": [{"path": "Entities/Map/Segments/test/road", "posZ": 0, "length": 40},
                             {"path": "Entities/Map/Segments/test/road", "posZ": 40, "length": 40},
                             {"path": "Entities/Map/Segments/test/road", "posZ": 80, "length": 40}],
            "MapElements": []})");
        resources->UnloadAsset(engine::AssetKind::Text, "Tracks/test");
        return LoadTrack("Tracks/test");
    }
};

}  // namespace

// What the wheels get after a frame of running, by throttle, finger and boost, with each limit placed
// below or above the standing racer's rpm of 0.
TEST_F(RacerLogic, TorqueAndBrakeTable) {
    struct Row {
        const char* name;
        bool drive, idling, boost;
        float maxRpm, idleRpm, boostRpm;
        float torque, brake;  // multiples of the row's motor torque (boost: the boost torque) and brake
    };
    const Row rows[] = {
        {"throttle under the limit", true, false, false, 500, 100, 1000, 1, 0},
        {"throttle over the limit coasts", true, false, false, -1, 100, 1000, 0, 0},
        {"idling under the idle limit", true, true, false, 500, 100, 1000, 1, 0},
        {"idling over the idle limit brakes", true, true, false, 500, -1, 1000, 0, 1},
        {"idling ignores the driving limit", true, true, false, -1, 100, 1000, 1, 0},
        {"boosting under the boost limit", true, false, true, -1, -1, 1000, 1, 0},
        {"boosting over the boost limit", true, false, true, 500, 100, -1, 0, 0},
        {"no throttle brakes and ends the boost", false, false, true, 500, 100, 1000, 0, 1},
    };
    ASSERT_TRUE(Road(SegmentPrefab(10, -5.f, 5.f)));
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Motorcycle* racer = AddRacer("1001", 1, 0.f, 10.f);
        Start(racer);
        racer->mcf_max_rpm = row.maxRpm;
        racer->mcf_idle_drive_rpm = row.idleRpm;
        racer->mcf_accelerate_max_rpm = row.boostRpm;
        racer->drive = row.drive;
        racer->idlingDrive = row.idling;
        if (row.boost) racer->StartAccelerate(5.f);
        Steps(1);
        const float fullTorque =
            row.boost && row.drive ? racer->mcf_accelerate_max_motorTorque : racer->mcf_max_motorTorque;
        EXPECT_FLOAT_EQ(racer->rearWheelCollider->motorTorque(), row.torque * fullTorque);
        EXPECT_FLOAT_EQ(racer->frontWheelCollider->brakeTorque(), row.brake * racer->mcf_max_brakeTorque);
        EXPECT_EQ(racer->isAccelerating(), row.boost && row.drive);
        engine.DestroyImmediate(racer->node());
    }
}

// The target is clamped between the points short of the walls; a side whose ray finds no wall gives 0,
// and crossed bounds (a wall only on the left, beyond 0) settle on the value-first rule: below the
// left bound gives it, above the right bound gives that.
TEST_F(RacerLogic, ClampTargetXWithAMissedRay) {
    struct Row {
        const char* name;
        float leftWall, rightWall, racerX, target;
        float clamped;
    };
    const Row rows[] = {
        {"both walls, inside", -5, 5, 0, 3, 3},
        {"both walls, past the right", -5, 5, 0, 9, 4.325f},
        {"both walls, past the left", -5, 5, 0, -9, -4.325f},
        {"no walls at all", 0, 0, 1, 3, 0},
        {"no right wall", -5, 0, 1, 3, 0},
        {"no right wall, past the left", -5, 0, 1, -9, -4.325f},
        {"crossed: below the left bound", 2, 0, 4, 1, 2.675f},
        {"crossed: above the right bound", 2, 0, 4, 5, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ASSERT_TRUE(Road(SegmentPrefab(10, row.leftWall, row.rightWall)));
        Motorcycle* racer = AddRacer("1001", 1, row.racerX, 10.f);
        Steps(2);
        racer->targetX = row.target;
        const float factor = racer->ClampTargetX();
        EXPECT_NEAR(racer->targetX, row.clamped, 0.01f);
        const float x = racer->transform().position().x;
        EXPECT_NEAR(factor,
                    std::fmax(-1.f, std::fmin(1.f, (row.clamped - x) * racer->mcf_horizontal_sensitivity)),
                    1e-4f);
        EXPECT_TRUE(std::isfinite(factor));
    }
}

// With the throttle on, the sideways factor m closes the fraction dt of its gap to 16 each frame
// (about 63 % of it a second), so a racer near standstill still swerves; off, it falls back to 0.
TEST_F(RacerLogic, TheSidewaysFactorSmoothsTowardSixteenWhileDriving) {
    ASSERT_TRUE(Road(SegmentPrefab(10, -5.f, 5.f)));
    Motorcycle* racer = AddRacer("1001", 1, 0.f, 5.f);
    Start(racer);
    racer->drive = true;
    racer->mcf_max_rpm = -1.f;  // no torque: the racer stands while m grows
    StepSeconds(1.0);
    const float m = racer->minHorizontalOffsetFactor();
    EXPECT_NEAR(m, 16.f * (1.f - std::exp(-1.f)), 0.25f);
    racer->targetX = 4.f;
    Steps(1);
    const float expected = racer->minHorizontalOffsetFactor() * 4.f * racer->mcf_horizontal_sensitivity;
    EXPECT_GT(Velocity(racer).x, expected * 0.5f);
    EXPECT_LT(std::fabs(Velocity(racer).z), 0.5f);
    racer->drive = false;
    StepSeconds(3.0);
    EXPECT_LT(racer->minHorizontalOffsetFactor(), 16.f * std::exp(-3.f) + 0.3f);
}

// Levels below 1 take the first row, levels past the list its last one; the row's values and HP apply.
TEST_F(RacerLogic, TheLevelIsClampedIntoTheUpgradeList) {
    ASSERT_TRUE(Road(SegmentPrefab(10, -5.f, 5.f)));
    Motorcycle* racer = AddRacer("1002", 1, 0.f, 5.f);
    const auto& list = racer->template_->attributeList;
    ASSERT_EQ(list.size(), 5u);
    const std::pair<int, size_t> rows[] = {{-3, 0}, {0, 0}, {1, 0}, {3, 2}, {5, 4}, {6, 4}, {99, 4}};
    for (const auto& [level, index] : rows) {
        SCOPED_TRACE(level);
        racer->SetAttribute(level);
        EXPECT_EQ(racer->attribute, list[index]);
        EXPECT_EQ(racer->HP, list[index]->maxHP);
        EXPECT_FLOAT_EQ(racer->mcf_max_rpm, list[index]->mcf_max_rpm);
        EXPECT_FLOAT_EQ(racer->mcf_bullet_time_velocity, list[index]->mcf_bullet_time_velocity);
    }
}

namespace {

struct Mark {
    engine::Vec3 from, to;
};

}  // namespace

// Marks chain from the previous point; the first after a landing starts where it ends. A rear wheel
// grounded on a surface the contact ray does not see (a slow-zone floor) makes no mark, no trace point
// and nothing at the world origin.
TEST_F(RacerLogic, TheFirstMarkAfterLandingStartsWhereItEnds) {
    ASSERT_TRUE(Road(SegmentPrefab(10, -5.f, 5.f)));
    Motorcycle* racer = AddRacer("1001", 1, 0.f, 5.f);
    std::vector<Mark> marks;
    const engine::EventToken token = Motorcycle::onStepGround.Subscribe(
        [&](engine::Vec3 from, engine::Vec3 to, int size, std::string brush) {
            EXPECT_EQ(size, 6);
            EXPECT_EQ(brush, "tyre");
            marks.push_back({from, to});
        });
    Start(racer);
    racer->drive = true;
    StepSeconds(0.5);
    ASSERT_GE(marks.size(), 2u);
    EXPECT_EQ(marks[0].from, marks[0].to);
    for (size_t i = 1; i < marks.size(); ++i)
        EXPECT_EQ(marks[i].from, marks[i - 1].to);

    // Into the air and down again.
    racer->transform().SetPosition(racer->transform().position() + engine::Vec3(0.f, 1.5f, 0.f));
    marks.clear();
    for (int i = 0; i < 100 && marks.empty(); ++i)
        Steps(1);
    ASSERT_FALSE(marks.empty());
    EXPECT_EQ(marks[0].from, marks[0].to);
    EXPECT_LT(marks[0].to.y, 0.05f);
    Motorcycle::onStepGround.Unsubscribe(token);
}

// A wheel further back than the reach behind where marks are painted from makes none; back within
// reach, its first mark starts where it ends.
TEST_F(RacerLogic, AWheelFarBehindWhereMarksArePaintedMakesNoneAndTheNextStartsAfresh) {
    ASSERT_TRUE(Road(SegmentPrefab(10, -5.f, 5.f)));
    Motorcycle* racer = AddRacer("1001", 1, 0.f, 5.f);
    std::vector<Mark> marks;
    const engine::EventToken token =
        Motorcycle::onStepGround.Subscribe([&](engine::Vec3 from, engine::Vec3 to, int, std::string) {
            marks.push_back({from, to});
        });
    Start(racer);
    racer->drive = true;
    StepSeconds(0.5);
    ASSERT_FALSE(marks.empty());

    Motorcycle::marksFromZ = racer->transform().position().z + Motorcycle::kMarkReach + 10.f;
    marks.clear();
    StepSeconds(0.2);
    EXPECT_TRUE(marks.empty());

    Motorcycle::marksFromZ = racer->transform().position().z - Motorcycle::kMarkReach;
    Steps(3);
    ASSERT_GE(marks.size(), 2u);
    EXPECT_EQ(marks[0].from, marks[0].to);
    EXPECT_EQ(marks[1].from, marks[0].to);
    Motorcycle::onStepGround.Unsubscribe(token);
}

TEST_F(RacerLogic, AWheelWhoseContactRayMissesMakesNoMarkAndNothingAtTheOrigin) {
    ASSERT_TRUE(Road(SegmentPrefab(19, -5.f, 5.f)));
    Motorcycle* racer = AddRacer("1002", 1, 0.f, 5.f);  // a kart: two real rear wheels
    racer->enableTireTrace = true;
    int marks = 0;
    const engine::EventToken token =
        Motorcycle::onStepGround.Subscribe([&](engine::Vec3, engine::Vec3, int, std::string) { ++marks; });
    Start(racer);
    racer->drive = true;
    for (int i = 0; i < 60; ++i) {
        racer->targetX = (i / 15) % 2 ? 3.f : -3.f;  // swerves, so the tyres skid
        Steps(1);
        ASSERT_TRUE(racer->rearWheelCollider->isGrounded());
        for (const auto& trace : racer->tireTraces()) {
            if (engine::LineRenderer* line = trace.get()) {
                for (const engine::Vec3& p : line->positions())
                    EXPECT_NE(p, engine::Vec3(0.f));
            }
        }
    }
    EXPECT_EQ(marks, 0);
    for (const auto& trace : racer->tireTraces())
        EXPECT_EQ(trace.get(), nullptr);
    Motorcycle::onStepGround.Unsubscribe(token);
}

// Each hoof on the ground stamps, the same hoof again only after 0.3 s of game time.
TEST_F(RacerLogic, HoofMarksComeAtLeast0_3sApartPerFoot) {
    ASSERT_TRUE(Road(SegmentPrefab(10, -5.f, 5.f)));
    Motorcycle* racer = AddRacer("1003", 1, 0.f, 5.f);
    std::vector<std::vector<double>> times(4);
    const engine::EventToken token =
        Motorcycle::onStepGround.Subscribe([&](engine::Vec3 from, engine::Vec3 to, int, std::string brush) {
            EXPECT_EQ(from, to);
            EXPECT_EQ(brush, "hoof");
            const engine::Vec3 p = racer->transform().position();
            const size_t foot = (to.z > p.z ? 0 : 2) + (to.x > p.x ? 1 : 0);
            times[foot].push_back(engine.time().time());
        });
    Start(racer);
    racer->drive = true;
    StepSeconds(1.5);
    for (size_t foot = 0; foot < 4; ++foot) {
        SCOPED_TRACE(foot);
        ASSERT_GE(times[foot].size(), 2u);
        for (size_t i = 1; i < times[foot].size(); ++i) {
            EXPECT_GT(times[foot][i] - times[foot][i - 1], 0.3 - 1e-9);
            EXPECT_LT(times[foot][i] - times[foot][i - 1], 0.3 + 2 * kStep);
        }
    }
    Motorcycle::onStepGround.Unsubscribe(token);
}

// The leader wears the crown, spinning; losing the lead hides it.
TEST_F(RacerLogic, TheCrownShowsFrom99To0AndHidesFrom0To3) {
    ASSERT_TRUE(Road(SegmentPrefab(10, -5.f, 5.f)));
    Motorcycle* racer = AddRacer("1001", 1, 0.f, 5.f);
    Steps(2);
    ASSERT_NE(racer->player, nullptr);
    ASSERT_NE(racer->player->crown, nullptr);
    EXPECT_FALSE(racer->player->crown->enabled());
    racer->rank = 0;
    Steps(1);
    EXPECT_TRUE(racer->player->crownShown());
    const engine::Quat before = racer->player->crownNode->transform().localRotation();
    StepSeconds(0.5);
    const float turned =
        racer->player->crownNode->transform().localEulerAngles().y - engine::math::EulerAngles(before).y;
    EXPECT_NEAR(std::fmod(turned + 360.f, 360.f), 90.f, 2.f);
    racer->rank = 3;
    Steps(1);
    EXPECT_FALSE(racer->player->crown->enabled());
    EXPECT_FALSE(racer->player->crownShown());
}

// Asked every frame, a boost extends to the longest duration asked and gives an impulse at most every
// 0.3 s of game time; it ends with false once its time has run out.
TEST_F(RacerLogic, BoostImpulsesComeAtMostEvery0_3sAndTheLongestDurationHolds) {
    ASSERT_TRUE(Road(SegmentPrefab(10, -5.f, 5.f)));
    Motorcycle* racer = AddRacer("1001", 1, 0.f, 5.f);
    std::vector<std::pair<double, bool>> events;
    racer->onAccelerate.Subscribe([&](bool on) { events.emplace_back(engine.time().time(), on); });
    Start(racer);
    racer->drive = true;
    racer->StartAccelerate(2.f);
    for (int i = 0; i < 50; ++i) {
        racer->StartAccelerate(0.5f);
        Steps(1);
    }
    EXPECT_NEAR(racer->accelerateSecondsLeft(), 1.f, 2 * kStep);
    double last = -1.0;
    for (const auto& [time, on] : events) {
        ASSERT_TRUE(on);
        if (last >= 0.0) {
            EXPECT_GT(time - last, 0.3);
        }
        last = time;
    }
    ASSERT_GE(events.size(), 2u);
    StepSeconds(1.2);
    ASSERT_FALSE(events.empty());
    EXPECT_FALSE(events.back().second);
    EXPECT_FALSE(racer->isAccelerating());
}

// A level platform face below the wheels: the launch skips the rise it cannot compute along a level
// heading, and a launch that keeps the wheels on the platform goes back to running rather than staying
// in the jump for ever.
TEST_F(RacerLogic, ALaunchFromALevelPlatformStaysFiniteAndReturnsToRunning) {
    ASSERT_TRUE(Road(SegmentPrefab(10, -5.f, 5.f, true)));
    Motorcycle* racer = AddRacer("1001", 1, 0.f, 5.f);
    racer->mcf_jump_sprintForce = 2.f;
    StepSeconds(0.5);
    map->Play();
    racer->drive = true;
    std::vector<std::string> states;
    for (int i = 0; i < 200; ++i) {
        Steps(1);
        const engine::Vec3 p = racer->transform().position();
        ASSERT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z)) << "step " << i;
        const std::string s = racer->currentStateName();
        if (states.empty() || states.back() != s) states.push_back(s);
        if (states.size() >= 3) break;
    }
    ASSERT_GE(states.size(), 3u);
    EXPECT_EQ(states[0], "running");
    EXPECT_EQ(states[1], "jumping");
    EXPECT_EQ(states[2], "running");
}

namespace {

// A floor on the slow-zone layer, with or without the slow-zone element that gives it its drag.
std::string SlowFloor(bool withZone) {
    const std::string zone = withZone ? R"({"type": "MapElementSlowZone", "drag": 0.7}, )" : "";
    return R"({"children": [{"name": "mud", "layer": 19, "transform": {"position": [0, -0.1, 20], "scale": [10, 0.2, 40]},
        "components": [)" +
           zone +
           R"({"type": "MeshFilter", "mesh": "Cube"}, {"type": "MeshRenderer"}, {"type": "BoxCollider", "size": [1, 1, 1]}]}]})";
}

}  // namespace

// Reading the surface, a slow zone adds its drag to the base 0.1 and a bare slow-zone floor adds none;
// a stopped racer keeps the drag it was stopped with.
TEST_F(RacerLogic, ASlowZoneDragsTheRearWheelAndAStoppedRacerKeepsItsDrag) {
    struct Row {
        const char* name;
        bool zone, stopped;
        float drag;
    };
    const Row rows[] = {{"slow zone", true, false, 0.8f},
                        {"bare slow-zone floor", false, false, 0.1f},
                        {"stopped on a slow zone", true, true, 1.f}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ASSERT_TRUE(Road(SlowFloor(row.zone)));
        Motorcycle* racer = AddRacer("1001", 1, 0.f, 5.f);
        racer->enableEffectZone = true;
        Start(racer);
        racer->drive = true;
        StepSeconds(0.5);
        if (row.stopped) {
            racer->Stop();
            racer->mainRigidbody->SetDrag(1.f);
            StepSeconds(0.2);
        }
        EXPECT_NEAR(racer->mainRigidbody->drag(), row.drag, 1e-5f);
    }
}

// Skidding, each real rear wheel draws a trace one point a frame at its contact point and its trail
// follows; off the ground the trace is let go, to vanish 5 s later, and the trail stops.
TEST_F(RacerLogic, TyreTracesGrowWhileSkiddingAndVanish5sAfterTheSkidEnds) {
    content.Write("Effect/TireTrace/tyre_trace.prefab", R"({"components": [{"type": "LineRenderer"}]})");
    content.Write("Effect/Trail/trail_sparks.prefab",
                  R"({"components": [{"type": "ParticleSystem", "playOnAwake": false}]})");
    ASSERT_TRUE(Road(SegmentPrefab(10, -5.f, 5.f)));
    Motorcycle* racer = AddRacer("1001", 1, -3.f, 5.f);
    racer->enableTireTrace = true;
    Start(racer);
    racer->drive = true;
    StepSeconds(1.0);
    racer->targetX = 3.f;
    engine::Weak<engine::LineRenderer> trace;
    int grown = 0;
    for (int i = 0; i < 30; ++i) {
        Steps(1);
        engine::LineRenderer* line = racer->tireTraces()[0].get();
        if (!line) continue;
        if (trace.get() == line) {
            ++grown;
        } else {
            trace = line;
        }
        EXPECT_EQ(line->positions().back(), racer->contactPoints()[0]);
    }
    ASSERT_NE(trace.get(), nullptr) << "the swerve made no skid";
    const int points = trace->positionCount();
    EXPECT_EQ(points, grown + 1);

    racer->transform().SetPosition(racer->transform().position() + engine::Vec3(0.f, 3.f, 0.f));
    Steps(2);
    EXPECT_EQ(racer->tireTraces()[0].get(), nullptr);
    ASSERT_NE(trace.get(), nullptr);
    EXPECT_EQ(trace->positionCount(), points);
    StepSeconds(4.8);
    EXPECT_NE(trace.get(), nullptr);
    StepSeconds(0.3);
    EXPECT_EQ(trace.get(), nullptr);
}

// A kart leans into a hard swerve; its tyre marks, traces and trails still lie straight under each
// rear wheel, where the wheel touches the road, not where a leaning body points.
TEST_F(RacerLogic, AKartsContactPointsStayUnderItsRearWheelsInAHardSwerve) {
    ASSERT_TRUE(Road(SegmentPrefab(10, -5.f, 5.f)));
    for (const char* kart : {"1002", "1007"}) {
        SCOPED_TRACE(kart);
        Motorcycle* racer = AddRacer(kart, 1, -3.f, 5.f);
        ASSERT_NE(racer, nullptr);
        ASSERT_EQ(racer->contactPoints().size(), 2u);
        Start(racer);
        racer->drive = true;
        StepSeconds(1.0);
        racer->targetX = 3.f;
        engine::Node* wheels[2] = {racer->node()->FindDeep("rearwheel"),
                                   racer->node()->FindDeep("rearwheel_R")};
        ASSERT_TRUE(wheels[0] && wheels[1]);
        float worst = 0.f;
        int frames = 0;
        for (int i = 0; i < 40; ++i) {
            const std::vector<engine::Vec3> before = racer->contactPoints();
            Steps(1);
            for (size_t w = 0; w < 2; ++w) {
                if (racer->contactPoints()[w] == before[w]) continue;  // no road found this frame
                const engine::Vec3 wheel = wheels[w]->transform().position();
                worst = std::max(worst, std::fabs(racer->contactPoints()[w].x - wheel.x));
                ++frames;
            }
        }
        EXPECT_GT(frames, 40) << "the wheels touched the road";
        EXPECT_LT(worst, 0.01f);
        engine.DestroyImmediate(racer->node());
    }
}

// The vehicle's gift at the start: fever makes it invincible and boosts, a boost boosts, none does
// nothing; fever ends after its time.
TEST_F(RacerLogic, TheStartCapacityGivesFeverOrBoostAndFeverEnds) {
    struct Row {
        const char* vehicle;
        bool fever, boost;
    };
    const Row rows[] = {{"1001", false, false}, {"1002", false, true}, {"1003", true, true}};
    ASSERT_TRUE(Road(SegmentPrefab(10, -5.f, 5.f)));
    for (const Row& row : rows) {
        SCOPED_TRACE(row.vehicle);
        Motorcycle* racer = AddRacer(row.vehicle, 1, 0.f, 5.f);
        Start(racer);
        racer->drive = true;
        racer->StartCapacity();
        EXPECT_EQ(racer->isFever, row.fever);
        EXPECT_EQ(racer->isAccelerating(), row.boost);
        if (row.boost) {
            EXPECT_FLOAT_EQ(racer->accelerateSecondsLeft(), racer->template_->capacityDuration);
        }
        StepSeconds(racer->template_->capacityDuration + 0.1);
        EXPECT_FALSE(racer->isFever);
        EXPECT_FALSE(racer->isAccelerating());
        engine.DestroyImmediate(racer->node());
    }
}

// A kart steering right spreads its right rear wheel out and keeps the left one in place, and its body
// bobs with speed; a horse gallops while it runs and lands with "Jumping" off.
TEST_F(RacerLogic, TheKartsWheelsSpreadInTurnsAndTheHorseGallops) {
    ASSERT_TRUE(Road(SegmentPrefab(10, -5.f, 5.f)));
    Motorcycle* kart = AddRacer("1002", 1, -3.f, 5.f);
    engine::Node* right = kart->node()->FindDeep("rearwheel_R");
    engine::Node* left = kart->node()->FindDeep("rearwheel");
    ASSERT_TRUE(right && left);
    ASSERT_EQ(right->parent(), kart->node());
    const float rightX = right->transform().localPosition().x;
    const float leftX = left->transform().localPosition().x;
    Start(kart);
    kart->drive = true;
    StepSeconds(1.0);
    kart->targetX = 4.f;
    float spread = 0.f, bob = 0.f;
    for (int i = 0; i < 20; ++i) {
        Steps(1);
        spread = std::fmax(spread, right->transform().localPosition().x - rightX);
        EXPECT_LE(left->transform().localPosition().x, leftX + 1e-5f);
        bob = std::fmax(bob, kart->chassis()->transform().localPosition().y);
    }
    EXPECT_GT(spread, 0.01f);
    EXPECT_GT(bob, 0.f);
    engine.DestroyImmediate(kart->node());

    Motorcycle* horse = AddRacer("1003", 1, 0.f, 5.f);
    auto* animator = horse->node()->GetComponent<engine::Animator>();
    ASSERT_NE(animator, nullptr);
    Start(horse);
    horse->drive = true;
    StepSeconds(0.5);
    EXPECT_TRUE(animator->GetBool("Running"));
    EXPECT_FALSE(animator->GetBool("Jumping"));
}
