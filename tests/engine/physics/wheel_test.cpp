// Ray wheels under a two-wheeled body built like the game's racers: holding on slopes, the speed
// an rpm limit gives, landings at speed, what the rays may hit, the ground they report and the
// ground that goes. Every case runs on a fresh world.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/physics/mesh_collider.h"
#include "engine/physics/physics_fixture.h"

using namespace engine;
using testsupport::Bike;
using testsupport::RpmFor;

namespace {

constexpr float kRadius = 0.26f;

class Wheels : public testsupport::PhysicsTest {
protected:
    // What the game does every frame with the throttle open: torque until the rear wheel passes
    // the rpm limit, then none.
    void Drive(Bike& b, int frames, float rpmLimit, float torque = 2000.f) {
        for (int i = 0; i < frames; ++i) {
            b.rear->SetMotorTorque(b.rear->rpm() > rpmLimit ? 0.f : torque);
            Frames(1);
        }
    }
};

// --- Holding on slopes ---

struct SlopeCase {
    const char* name;
    Vec3 slope;              // Euler angles of the road
    bool bikeOnSlope;        // turned with the road, else held level as the racers are
    bool rearBrake;          // the game brakes only the front wheel when the throttle is shut
    bool bothWheels = true;  // a level body on a steep slope stands on its front wheel alone
};

// gtest shows the case by its name, never by its bytes.
void PrintTo(const SlopeCase& c, std::ostream* os) {
    *os << c.name;
}

class SlopeCreep : public Wheels, public ::testing::WithParamInterface<SlopeCase> {};

TEST_P(SlopeCreep, BrakedBodyStaysPut) {
    const SlopeCase& c = GetParam();
    const Quat tilt = math::Euler(c.slope);
    Road(tilt);
    Bike b = MakeBike(tilt * Vec3(0, 0.1f, 0), c.bikeOnSlope ? tilt : Quat(1, 0, 0, 0));
    b.front->SetBrakeTorque(2500.f);
    b.rear->SetBrakeTorque(c.rearBrake ? 2500.f : 0.f);
    Steps(100);  // settle
    ASSERT_TRUE(b.front->isGrounded());
    ASSERT_EQ(b.rear->isGrounded(), c.bothWheels);
    const Vec3 start = b.root->transform().position();
    Steps(500);  // 10 s
    const Vec3 moved = b.root->transform().position() - start;
    EXPECT_LT(glm::length(moved), 1e-3f) << "crept by " << moved.x << ", " << moved.y << ", " << moved.z;
    EXPECT_LT(glm::length(b.body->velocity()), 1e-3f);
}

INSTANTIATE_TEST_SUITE_P(Wheels, SlopeCreep,
                         ::testing::Values(SlopeCase{"UphillBothBrakes", {-10, 0, 0}, true, true},
                                           SlopeCase{"DownhillFrontBrakeOnly", {10, 0, 0}, true, false},
                                           SlopeCase{"BankedAcross", {0, 0, 10}, true, true},
                                           SlopeCase{"LevelBodyOnASlope", {-8, 0, 0}, false, false, false},
                                           SlopeCase{"SlopeAheadAndAcross", {6, 0, 6}, true, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// --- Top speed from an rpm limit ---

struct SpeedCase {
    const char* name;
    float rpmLimit;
    float radius;
};

void PrintTo(const SpeedCase& c, std::ostream* os) {
    *os << c.name;
}

class RpmLimit : public Wheels, public ::testing::WithParamInterface<SpeedCase> {};

TEST_P(RpmLimit, SpeedSettlesAtTheLimitAndHolds) {
    const SpeedCase& c = GetParam();
    Road();
    Bike b = MakeBike({0, 0.05f, -150});
    b.rear->SetRadius(c.radius);
    b.front->SetRadius(c.radius);
    const float expected = c.rpmLimit * 2.f * math::kPi / 60.f * c.radius;
    Steps(50);
    Drive(b, 60 * 14, c.rpmLimit);
    EXPECT_NEAR(b.speed(), expected, expected * 0.01f);
    float lo = 1e9f, hi = -1e9f;
    for (int i = 0; i < 60 * 4; ++i) {
        Drive(b, 1, c.rpmLimit);
        lo = std::min(lo, b.speed());
        hi = std::max(hi, b.speed());
    }
    // The throttle is decided once a frame on the last step's rpm, so the speed rides just above it.
    EXPECT_GT(lo, expected * 0.99f);
    EXPECT_LT(hi, expected * 1.015f);
    EXPECT_NEAR(b.rear->rpm(), c.rpmLimit, c.rpmLimit * 0.01f) << "the rpm reads the road speed";
    EXPECT_NEAR(b.front->rpm(), RpmFor(b.speed(), c.radius), c.rpmLimit * 0.01f);
    EXPECT_LT(std::fabs(b.root->transform().position().x), 1e-3f) << "drove straight";
}

INSTANTIATE_TEST_SUITE_P(Wheels, RpmLimit,
                         ::testing::Values(SpeedCase{"Limit500", 500.f, kRadius},
                                           SpeedCase{"Limit300", 300.f, kRadius},
                                           SpeedCase{"BiggerWheels", 400.f, 0.35f}),
                         [](const auto& info) { return std::string(info.param.name); });

// --- Landing at speed ---

enum class RoadKind { Box, ThinBox, Mesh };

struct DropCase {
    const char* name;
    RoadKind road;
    float height;
    float downSpeed;  // extra speed straight down at the start
};

void PrintTo(const DropCase& c, std::ostream* os) {
    *os << c.name;
}

class Drop : public Wheels, public ::testing::WithParamInterface<DropCase> {};

TEST_P(Drop, BodyAtTopSpeedDoesNotFallThroughTheRoad) {
    const DropCase& c = GetParam();
    switch (c.road) {
        case RoadKind::Box:
            Road();
            break;
        case RoadKind::ThinBox:
            Box("road", {0, -0.025f, 0}, {20, 0.05f, 400}, testsupport::kRoad);
            break;
        case RoadKind::Mesh: {
            auto mesh = std::make_shared<PhysicsMesh>();
            mesh->vertices = {{-10, 0, -200}, {10, 0, -200}, {10, 0, 200}, {-10, 0, 200}};
            mesh->indices = {0, 2, 1, 0, 3, 2};
            Node* road = engine.CreateNode("road");
            road->SetLayer(testsupport::kRoad);
            road->AddComponent<MeshCollider>()->SetMesh(mesh);
            break;
        }
    }
    Bike b = MakeBike({0, c.height, -150});
    b.body->SetDrag(0.f);
    const float top = 500.f * 2.f * math::kPi / 60.f * kRadius;
    b.body->SetVelocity({0, -c.downSpeed, top});
    float lowest = 1e9f;
    for (int i = 0; i < 250; ++i) {
        Steps(1);
        lowest = std::min(lowest, b.root->transform().position().y);
    }
    // Fully pressed, the suspension's top (0.5 above the node) is a wheel radius above the road.
    EXPECT_GT(lowest, -(0.5f - kRadius) - 0.02f) << "the wheels stop the body at the road";
    EXPECT_TRUE(b.front->isGrounded() && b.rear->isGrounded());
    EXPECT_NEAR(b.root->transform().position().y, 0.03f, 0.02f) << "back on its suspension";
    EXPECT_GT(b.speed(), top * 0.8f) << "spinning the wheels up costs some speed, no more";
}

INSTANTIATE_TEST_SUITE_P(Wheels, Drop,
                         ::testing::Values(DropCase{"FromTwoMetres", RoadKind::Box, 2.f, 0.f},
                                           DropCase{"FromThirtyMetres", RoadKind::Box, 30.f, 0.f},
                                           DropCase{"HurledDownOnAThinRoad", RoadKind::ThinBox, 5.f, 40.f},
                                           DropCase{"HurledDownOnAMeshRoad", RoadKind::Mesh, 5.f, 40.f}),
                         [](const auto& info) { return std::string(info.param.name); });

// --- What the rays see ---

TEST_F(Wheels, RaysLeaveOutTheirOwnBodyAndTriggers) {
    Node* road = Road();
    Node* zone = Box("zone", {0, 0.25f, 0}, {4, 0.5f, 4}, testsupport::kRoad);
    zone->GetComponent<BoxCollider>()->SetTrigger(true);
    Bike b = MakeBike({0, 0.05f, 0});
    for (WheelCollider* w : {b.front, b.rear}) {
        // A fender on a layer the wheels collide with, around the wheel's own ray.
        Node* fender = w->node()->CreateChild("fender");
        fender->SetLayer(0);
        fender->AddComponent<BoxCollider>()->SetSize({0.3f, 0.8f, 0.3f});
    }
    Steps(100);
    for (WheelCollider* w : {b.front, b.rear}) {
        WheelHit hit;
        ASSERT_TRUE(w->GetGroundHit(hit)) << w->node()->name();
        EXPECT_EQ(hit.collider, road->GetComponent<BoxCollider>()) << w->node()->name();
        EXPECT_NEAR(hit.point.y, 0.f, 1e-4f);
    }
    EXPECT_NEAR(b.root->transform().position().y, 0.03f, 0.01f);
}

TEST_F(Wheels, RaysOnlySeeTheLayersTheWheelLayerCollidesWith) {
    world.SetLayers(
        LayerTable::FromJson(R"({"layers": {"0": "Default", "9": "Wheel", "10": "Road", "11": "Motor"},
                                            "collidesOnlyWith": {"Wheel": ["Default", "Road"]}})",
                             "test"));
    Road();
    Box("racer in the way", {0, 0.2f, 0}, {2, 0.4f, 4}, testsupport::kMotor);
    Bike b = MakeBike({0, 0.05f, 0});
    Steps(100);
    WheelHit hit;
    ASSERT_TRUE(b.rear->GetGroundHit(hit));
    EXPECT_EQ(hit.collider->node()->name(), "road") << "wheels do not ride on racer bodies";
}

TEST_F(Wheels, GroundHitAndPose) {
    Road();
    Bike b = MakeBike({0, 0.05f, 0});
    Steps(100);
    b.body->SetVelocity({2, 0, 5});
    Steps(1);
    WheelHit hit;
    ASSERT_TRUE(b.rear->GetGroundHit(hit));
    EXPECT_EQ(hit.normal, Vec3(0, 1, 0));
    EXPECT_NEAR(hit.forwardDir.z, 1.f, 1e-5f);
    EXPECT_NEAR(hit.sidewaysDir.x, 1.f, 1e-5f);
    EXPECT_NEAR(hit.sidewaysSlip, 2.f, 0.2f) << "sliding to the right";
    EXPECT_NEAR(hit.force, 150.f * 9.81f / 2.f, 150.f);
    EXPECT_GT(b.rear->rpm(), 0.f);
    Vec3 pos;
    Quat rot;
    b.rear->GetWorldPose(pos, rot);
    EXPECT_NEAR(pos.y, kRadius, 0.01f) << "the wheel's centre a radius above the road";
    EXPECT_NEAR(pos.z, b.root->transform().position().z - 0.7f, 1e-4f);
    b.front->SetSteerAngle(30.f);
    Steps(1);
    ASSERT_TRUE(b.front->GetGroundHit(hit));
    EXPECT_NEAR(hit.forwardDir.x, 0.5f, 1e-4f) << "steering right turns the heading right";
    b.body->SetVelocity({0, 0, -3});
    b.front->SetSteerAngle(0.f);
    Steps(10);  // grip first has to turn the forward spin of the wheels around
    EXPECT_NEAR(b.rear->rpm(), RpmFor(b.speed(), kRadius), 1.f);
    EXPECT_LT(b.rear->rpm(), 0.f) << "rolling backward";
}

// --- Ground that goes ---

// A frame with no step reads the hit of the last step. Once that hit's collider has left the world
// (the map frees the road behind the leader, whoever rides on it), no wheel may still hand it out.

enum class GroundGoes { NodeDestroyed, ColliderDestroyed, DestroyedNow, ColliderDisabled, NodeDeactivated };

struct GoneCase {
    const char* name;
    GroundGoes how;
    std::vector<double> frames;  // frame lengths, repeated
};

void PrintTo(const GoneCase& c, std::ostream* os) {
    *os << c.name;
}

// Takes the ground away in its LateUpdate when asked, as the map does, then reads the wheels as the
// racers do in theirs, and keeps what it saw.
class GroundReader : public Component {
public:
    std::vector<WheelCollider*> wheels;
    Weak<Collider> ground;
    const void* groundAddress = nullptr;  // compared, never read: it may be freed
    std::function<void()> takeAway;       // run once, in the LateUpdate it is set for
    int readsOnFramesWithNoStep = 0;      // once the ground has left
    std::vector<std::string> faults;

    bool groundLeft() const { return !ground || !ground->isActiveAndEnabled(); }

    void Check(const char* when) {
        for (WheelCollider* w : wheels) {
            WheelHit hit;
            const bool grounded = w->GetGroundHit(hit);
            const std::string where = std::string(when) + " at " + std::to_string(engine().time().time()) +
                                      " s, " + w->node()->name();
            if (grounded != w->isGrounded()) faults.push_back(where + ": isGrounded and GetGroundHit differ");
            if (!grounded) continue;
            if (!hit.collider) {
                faults.push_back(where + ": grounded on no collider");
            } else if (groundLeft() && hit.collider == groundAddress) {
                faults.push_back(where + ": hands out the ground that left");
            } else if (hit.collider->layer() != testsupport::kRoad) {
                faults.push_back(where + ": on layer " + std::to_string(hit.collider->layer()));
            }
        }
    }

protected:
    void LateUpdate() override {
        if (takeAway) std::exchange(takeAway, nullptr)();
        const double stepped = engine().time().fixedTime();
        if (groundLeft() && stepped == lastStepped_) ++readsOnFramesWithNoStep;
        lastStepped_ = stepped;
        Check("LateUpdate");
    }

private:
    double lastStepped_ = -1.0;
};

class GroundGone : public Wheels, public ::testing::WithParamInterface<GoneCase> {
protected:
    size_t frame_ = 0;
    double Dt(size_t i) const { return GetParam().frames[i % GetParam().frames.size()]; }
    // Whether the frame after the coming one runs no fixed step.
    bool FrameAfterNextHasNoStep() const {
        const Time& t = engine.time();
        double left = t.time() - t.fixedTime() + Dt(frame_);
        const double step = t.fixedDeltaTime();
        while (left + 1e-6 >= step)
            left -= step;
        return left + Dt(frame_ + 1) + 1e-6 < step;
    }
    void Frame() { engine.Step(Dt(frame_++)); }
};

TEST_P(GroundGone, NoWheelHandsOutAColliderThatLeftTheWorld) {
    const GoneCase& c = GetParam();
    Road();
    Node* block = Box("block", {0, 0.15f, 0}, {4, 0.3f, 4}, testsupport::kRoad);
    auto* blockCollider = block->GetComponent<BoxCollider>();
    Bike b = MakeBike({0, 0.35f, 0});
    b.front->SetBrakeTorque(2500.f);
    b.rear->SetBrakeTorque(2500.f);
    Steps(100);
    for (WheelCollider* w : {b.front, b.rear}) {
        WheelHit hit;
        ASSERT_TRUE(w->GetGroundHit(hit)) << w->node()->name();
        ASSERT_EQ(hit.collider, blockCollider) << w->node()->name() << " stands on the block";
    }
    auto* reader = engine.CreateNode("reader")->AddComponent<GroundReader>();
    reader->wheels = {b.front, b.rear};
    reader->ground = blockCollider;
    reader->groundAddress = blockCollider;

    // Taken away on the frame before one with no step, so that frame reads the last step's hit.
    for (int i = 0; i < 12 && !FrameAfterNextHasNoStep(); ++i)
        Frame();
    ASSERT_TRUE(FrameAfterNextHasNoStep());
    reader->takeAway = [&] {
        switch (c.how) {
            case GroundGoes::NodeDestroyed:
                engine.Destroy(block);
                break;
            case GroundGoes::ColliderDestroyed:
                engine.Destroy(blockCollider);
                break;
            case GroundGoes::DestroyedNow:
                engine.DestroyImmediate(block);
                break;
            case GroundGoes::ColliderDisabled:
                blockCollider->SetEnabled(false);
                break;
            case GroundGoes::NodeDeactivated:
                block->SetActive(false);
                break;
        }
    };
    for (int i = 0; i < 60; ++i) {
        Frame();
        reader->Check("between frames");
    }
    ASSERT_TRUE(reader->groundLeft());
    EXPECT_GE(reader->readsOnFramesWithNoStep, 1) << "no frame without a step read the wheels";
    for (const std::string& f : reader->faults)
        ADD_FAILURE() << f;
    for (WheelCollider* w : {b.front, b.rear})
        EXPECT_TRUE(w->isGrounded()) << w->node()->name() << " lands on the road";
    EXPECT_NEAR(b.root->transform().position().y, 0.03f, 0.01f) << "down on the road";
}

// Frames of a 60 Hz display over 0.02 s steps, and frames of 0 or 2 steps.
const std::vector<double> kDisplay{1.0 / 60.0};
const std::vector<double> kUneven{0.01, 0.03};

INSTANTIATE_TEST_SUITE_P(
    Wheels, GroundGone,
    ::testing::Values(GoneCase{"NodeDestroyed60Hz", GroundGoes::NodeDestroyed, kDisplay},
                      GoneCase{"NodeDestroyedUneven", GroundGoes::NodeDestroyed, kUneven},
                      GoneCase{"ColliderDestroyed60Hz", GroundGoes::ColliderDestroyed, kDisplay},
                      GoneCase{"DestroyedNow60Hz", GroundGoes::DestroyedNow, kDisplay},
                      GoneCase{"DestroyedNowUneven", GroundGoes::DestroyedNow, kUneven},
                      GoneCase{"ColliderDisabled60Hz", GroundGoes::ColliderDisabled, kDisplay},
                      GoneCase{"NodeDeactivatedUneven", GroundGoes::NodeDeactivated, kUneven}),
    [](const auto& info) { return std::string(info.param.name); });

// --- The low-speed pitfalls ---

TEST_F(Wheels, StartFromRestIsLimitedByGrip) {
    Road();
    Bike b = MakeBike({0, 0.05f, 0});
    Steps(100);
    b.rear->SetMotorTorque(2000.f);
    Steps(1);
    // The rear wheel carries about half the weight: grip 1 gives at most 0.5 g for one step.
    EXPECT_GT(b.speed(), 0.f);
    EXPECT_LT(b.speed(), 0.5f * 9.81f * float(testsupport::kStep) * 1.1f);
    WheelHit hit;
    ASSERT_TRUE(b.rear->GetGroundHit(hit));
    EXPECT_GT(hit.forwardSlip, 0.5f) << "the torque beyond grip shows as slip";
}

TEST_F(Wheels, BrakeStopsWithoutRockingBack) {
    Road();
    Bike b = MakeBike({0, 0.05f, 0});
    Steps(100);
    b.body->SetVelocity({0, 0, 0.05f});
    b.front->SetBrakeTorque(2500.f);
    b.rear->SetBrakeTorque(2500.f);
    for (int i = 0; i < 100; ++i) {
        Steps(1);
        ASSERT_GE(b.speed(), -1e-5f) << "step " << i;
        ASSERT_LT(b.speed(), 0.05f);
    }
    EXPECT_LT(std::fabs(b.speed()), 1e-5f);
    EXPECT_EQ(b.rear->rpm(), 0.f);
}

TEST_F(Wheels, SidewaysSlideSlowsWithinGripAndStops) {
    Road();
    Bike b = MakeBike({0, 0.05f, 0});
    Steps(100);
    b.body->SetVelocity({5, 0, 0});
    float last = 5.f;
    int steps = 0;
    while (b.body->velocity().x > 1e-4f && steps < 200) {
        Steps(1);
        ++steps;
        const float v = b.body->velocity().x;
        ASSERT_GT(last - v, 0.f);
        ASSERT_LT(last - v, 9.81f * float(testsupport::kStep) * 1.1f) << "no more than grip 1 allows";
        last = v;
    }
    EXPECT_LT(steps, 40);
    Steps(20);
    EXPECT_LT(std::fabs(b.body->velocity().x), 1e-4f) << "and does not slide back";
}

TEST_F(Wheels, AirborneWheelSpinsUpAndItsBrakeStopsAtZero) {
    Bike b = MakeBike({0, 100, 0});
    b.body->SetUseGravity(false);
    b.rear->SetMotorTorque(10.f);
    Steps(10);
    EXPECT_FALSE(b.rear->isGrounded());
    const float inertia = 0.5f * 20.f * kRadius * kRadius;
    EXPECT_NEAR(b.rear->rpm(), RpmFor(10.f / inertia * 0.2f * kRadius, kRadius), 0.5f);
    b.rear->SetMotorTorque(0.f);
    b.rear->SetBrakeTorque(1000.f);
    Steps(10);
    EXPECT_EQ(b.rear->rpm(), 0.f);
}

TEST_F(Wheels, WheelWithoutABodyDoesNothingAndSaysSoOnce) {
    Road();
    Node* n = engine.CreateNode("loose wheel");
    n->transform().SetPosition({0, 0.3f, 0});
    LogCapture log;
    auto* w = n->AddComponent<WheelCollider>();
    Steps(5);
    EXPECT_FALSE(w->isGrounded());
    EXPECT_EQ(log.Count(LogLevel::Warning), 1u);
    EXPECT_TRUE(log.Contains("no rigid body"));
}

}  // namespace
