// Crossing cars and walkers of the packaged templates on short tracks with real racers on the fixed
// step: braking and pulling away, holding the heading, being smashed once by a racer's body; walking
// by root motion, turning aside when boxed in, being struck head-on or brushed past side-on.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/anim/animator.h"
#include "engine/core/node.h"
#include "engine/physics/collider.h"
#include "engine/render/mesh_renderer.h"
#include "engine/resources/material.h"
#include "world/hazard_fixture.h"
#include "world/map_element_vehicle.h"
#include "world/map_element_walker.h"

using namespace hazardtest;

namespace {

// Checks cars and walkers by the strikes they report, by how their nodes move and by what is left
// of them. A test writes its elements as JSON through Car or Walker, loads them, puts a racer in
// place and steps the simulation. The two strike events are static, so one subscription to each
// hears every element on the track, and a table-driven test sets its counter back to zero before
// each case. Once a smashed car has been removed, the tests go by its parent node and the map's
// slot instead of the car pointer.
class Traffic : public HazardTest {
public:
    int carStrikes = 0;
    int walkerStrikes = 0;
    engine::EventToken carToken = 0, walkerToken = 0;

    void SetUp() override {
        HazardTest::SetUp();
        carToken = MapElementVehicle::onBeStriked.Subscribe(
            [this](MapElementVehicle*, const engine::Collision&) { ++carStrikes; });
        walkerToken = MapElementWalker::onBeStriked.Subscribe(
            [this](MapElementWalker*, engine::Collider*) { ++walkerStrikes; });
    }
    // Both lambdas capture this fixture, so they must be off the static events before it is
    // destroyed; otherwise a strike in a later test would write to a dead object.
    void TearDown() override {
        MapElementVehicle::onBeStriked.Unsubscribe(carToken);
        MapElementWalker::onBeStriked.Unsubscribe(walkerToken);
        HazardTest::TearDown();
    }

    static std::string Car(float x, float z, int ry) {
        return Element("Vehicle/car", "\"px\": " + std::to_string(x) + ", \"pz\": " + std::to_string(z) +
                                          ", \"ry\": " + std::to_string(ry));
    }
    static std::string Walker(float x, float z, int ry, const std::string& name = "walker") {
        return Element("Walker/" + name, "\"px\": " + std::to_string(x) + ", \"pz\": " + std::to_string(z) +
                                             ", \"ry\": " + std::to_string(ry));
    }
    // The car's speed over one more frame, from how far its node moved.
    float Speed(MapElementVehicle* car) {
        // Asking for the speed costs one step of simulation: each call moves the whole world on,
        // so two calls in a row measure two different frames.
        const engine::Vec3 before = car->transform().position();
        Steps(1);
        return glm::length(car->transform().position() - before) / static_cast<float>(drivingtest::kStep);
    }
    // Frames until the car's speed crosses the level (rising or falling).
    int FramesUntil(MapElementVehicle* car, float level, bool rising) {
        // Each pass takes its step inside Speed, so the result is a number of fixed steps. A level
        // not reached within 1999 of them gives -1, which the callers catch by asserting a
        // positive count.
        for (int i = 1; i < 2000; ++i) {
            const float s = Speed(car);
            if (rising ? s >= level : s <= level) return i;
        }
        return -1;
    }
};

TEST_F(Traffic, ACarBrakesTwiceAsFastAsItPullsAwayAndDrivesOnWhenItsWayClears) {
    ASSERT_TRUE(LoadElements({Car(3.6f, 20.f, 0)}));
    ParkHost(-3.f, 0.f);
    auto* car = ElementAt<MapElementVehicle>(0);
    ASSERT_TRUE(car && car->isRunning);
    // The levels are 90 and 10 percent of the cruising speed of 2, so pulling away to 1.8 and
    // braking to 0.2 both cover a change of 1.8 and their frame counts compare directly.
    const int pullAway = FramesUntil(car, 1.8f, true);
    ASSERT_GT(pullAway, 0);
    EXPECT_NEAR(Speed(car), 2.f, 0.2f);
    // Read after the last Speed call, since that call moved the car too. Half its length of 4 puts
    // the nose at z + 2.
    const float z = car->transform().position().z;

    // Something in the lane 5 ahead of its nose: it eases to a halt.
    engine::Node* block = Block({3.6f, 0.75f, z + 2.f + 5.f}, {1.f, 1.5f, 1.f});
    const int brake = FramesUntil(car, 0.2f, false);
    ASSERT_GT(brake, 0);
    // Braking should take half as many frames. If pulling away took 100, anything from 39 to 61
    // passes: 50, give or take 10 percent of 100 and one frame.
    EXPECT_NEAR(static_cast<float>(brake), pullAway / 2.f, pullAway * 0.1f + 1.f);
    StepSeconds(3.0);
    EXPECT_LT(Speed(car), 0.01f);
    EXPECT_TRUE(car->isRunning);

    engine.DestroyImmediate(block);
    StepSeconds(5.0);
    EXPECT_NEAR(Speed(car), 2.f, 0.05f) << "back to its cruising speed";
    EXPECT_NEAR(car->transform().position().x, 3.6f, 0.01f);
    EXPECT_NEAR(car->transform().eulerAngles().y, 0.f, 0.1f);
}

TEST_F(Traffic, ACarTurnedByNinetyCrossesTheRoadWithItsBrakeBoxAlongTheWorldAxes) {
    ASSERT_TRUE(LoadElements({Car(-16.f, 20.f, 90)}));
    ParkHost(-3.f, 0.f);
    auto* car = ElementAt<MapElementVehicle>(0);
    ASSERT_TRUE(car && car->isRunning);
    // The root collider is 1.8 wide, 1.4 high and 4 long: turned, its world bounds are 4 along x.
    EXPECT_NEAR(car->mBoxCastSize.x, 4.f / 2.f + 0.05f, 1e-3f);
    EXPECT_NEAR(car->mBoxCastSize.y, 1.4f / 2.f + 0.05f, 1e-3f);
    EXPECT_NEAR(car->mBoxCastSize.z, 1.8f / 2.f - 0.05f, 1e-3f);
    StepSeconds(6.0);
    const engine::Vec3 p = car->transform().position();
    EXPECT_GT(p.x, -16.f + 8.f) << "it drove across";
    EXPECT_NEAR(p.z, 20.f, 0.01f);
    EXPECT_NEAR(car->transform().eulerAngles().y, 90.f, 0.1f) << "held every step";

    // A block 2 beside its lane ahead is outside the box; one in its lane stops it.
    Block({p.x + 8.f, 0.75f, 20.f + 3.f}, {1.f, 1.5f, 1.f});
    StepSeconds(3.0);
    EXPECT_GT(Speed(car), 1.9f);
    // Placed from the car's present position, because it has driven on. The near face is 9 - 0.5 -
    // 2 = 6.5 ahead of the nose, less than the 8 it would cover in four seconds at full speed.
    Block({car->transform().position().x + 9.f, 0.75f, 20.f}, {1.f, 1.5f, 1.f});
    StepSeconds(4.0);
    EXPECT_LT(Speed(car), 0.05f);
}

TEST_F(Traffic, OnlyARacersBodySmashesACar) {
    struct Case {
        const char* name;
        int layer;
        bool smashes;
    };
    const Case cases[] = {
        {"a racer's body", 11, true},
        {"debris of another car", 20, false},
        {"a walker's rag doll", 14, false},
        {"something on the default layer", 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        carStrikes = 0;
        ASSERT_TRUE(LoadElements({Car(3.6f, 20.f, 0)}));
        MotorcycleHost* host = ParkHost(-3.f, 0.f);
        auto* car = ElementAt<MapElementVehicle>(0);
        ASSERT_TRUE(car && car->isRunning);
        engine::Node* carNode = car->node();
        // Taken before the blow: a smashed car's node is gone afterwards, and its loose parts hang
        // under this parent.
        engine::Node* parent = carNode->parent();
        const size_t childrenBefore = parent->childCount();
        // From z 10 to the car's tail at z 18 there are 8 to go at a speed of 15, so the blow
        // falls well inside the second that is stepped.
        engine::Rigidbody* striker = Body(c.layer, {3.6f, 0.8f, 10.f}, {0.f, 0.f, 15.f});
        StepSeconds(1.0);
        EXPECT_EQ(carStrikes, c.smashes ? 1 : 0);
        // The slot turns false once its element is destroyed, so it can still be asked when the
        // car pointer can't.
        EXPECT_EQ(static_cast<bool>(map->mapElements()[0]), !c.smashes);
        if (c.smashes) {
            // Its parts lie loose beside where it was: tinted, solid, with bodies of their own.
            std::vector<engine::Node*> parts;
            for (size_t i = 0; i < parent->childCount(); ++i)
                if (auto* body = parent->child(i)->GetComponent<engine::Rigidbody>())
                    if (parent->child(i)->GetComponent<engine::MeshRenderer>()) parts.push_back(body->node());
            ASSERT_GE(parts.size(), 2u);
            EXPECT_GT(parent->childCount(), childrenBefore);
            for (engine::Node* part : parts) {
                SCOPED_TRACE(part->name());
                EXPECT_NE(part->name(), "frontlights") << "the lights went out with the car";
                EXPECT_FLOAT_EQ(part->GetComponent<engine::Rigidbody>()->mass(),
                                MapElementVehicle::kPartMass);
                EXPECT_TRUE(part->GetComponent<engine::Collider>()->enabled());
                EXPECT_FLOAT_EQ(part->GetComponent<engine::MeshRenderer>()->material().color().r, 0.1f);
            }
        } else {
            EXPECT_TRUE(car->isRunning);
        }
        engine.DestroyImmediate(striker->node());
        engine.DestroyImmediate(host->node());
    }
}

TEST_F(Traffic, ACarIsSmashedAndReportedOnceHoweverManyBodiesTouchItInOneStep) {
    ASSERT_TRUE(LoadElements({Car(0.f, 20.f, 0)}));
    MotorcycleHost* host = ParkHost(-3.f, 0.f);
    auto* car = ElementAt<MapElementVehicle>(0);
    ASSERT_TRUE(car && car->isRunning);
    // Two racers' bodies side by side hit its tail in the same step.
    Body(11, {-0.5f, 0.8f, 16.f}, {0.f, 0.f, 20.f}, 200.f, {0.6f, 1.f, 1.8f});
    Body(11, {0.5f, 0.8f, 16.f}, {0.f, 0.f, 20.f}, 200.f, {0.6f, 1.f, 1.8f});
    StepSeconds(1.0);
    EXPECT_EQ(carStrikes, 1);
    // And one contact delivered twice before the node goes: one more strike, not two.
    engine.DestroyImmediate(host->node());
    ASSERT_TRUE(LoadElements({Car(0.f, 60.f, 0)}));
    ParkHost(-3.f, 40.f);
    car = ElementAt<MapElementVehicle>(0);
    ASSERT_TRUE(car && car->isRunning);
    engine::Rigidbody* racer = Body(11, {0.f, 0.8f, 10.f}, {0.f, 0.f, 0.f});
    engine::Collision hit;
    hit.node = racer->node();
    hit.rigidbody = racer;
    hit.layer = 11;
    // Called directly with no step in between, so the second call meets a car that is already
    // smashed but still in place.
    car->OnCollisionEnter(hit);
    car->OnCollisionEnter(hit);
    // One from the first car, as the counter was not reset, plus one from this car.
    EXPECT_EQ(carStrikes, 2);
}

TEST_F(Traffic, ThePlayersRacerRammingACarFromBehindSmashesIt) {
    ASSERT_TRUE(LoadElements({Car(0.f, 40.f, 0)}));
    MotorcycleHost* host = AddRacer("1001", 1, 0.f, 5.f);
    ASSERT_TRUE(host);
    Start(host);
    host->drive = true;
    for (int i = 0; i < 400 && carStrikes == 0; ++i)
        Steps(1);
    EXPECT_EQ(carStrikes, 1);
    StepSeconds(1.0);
    EXPECT_EQ(carStrikes, 1);
    EXPECT_FALSE(map->mapElements()[0]);
}

// A suite of its own on the same fixture, so the walker tests share the counters, the
// subscriptions and the element builders.
class Walkers : public Traffic {};

TEST_F(Walkers, AWalkerIdlesThenWalksByItsAnimationsRootMotion) {
    ASSERT_TRUE(LoadElements({Walker(-3.f, 20.f, 90)}));
    ParkHost(3.f, 0.f);
    auto* walker = ElementAt<MapElementWalker>(0);
    ASSERT_TRUE(walker && walker->isRunning);
    EXPECT_EQ(walker->node()->layer(), 14);
    // A trigger does not push back, so the speed a racer loses on striking a walker has to come
    // from the walker's code and not from the contact.
    EXPECT_TRUE(walker->mMainCollider->isTrigger());
    Steps(1);
    EXPECT_EQ(walker->mGameFSM.activeState()->Name, "idle");
    EXPECT_FALSE(walker->isWalking());
    // An idle lasts at most about 2.5 s, the bound checked in the boxed-in test, so this wait
    // outlasts the longest one.
    StepSeconds(2.6);
    ASSERT_EQ(walker->mGameFSM.activeState()->Name, "walk");
    EXPECT_TRUE(walker->isWalking());
    EXPECT_TRUE(walker->mMainAnimator->applyRootMotion);
    const engine::Vec3 before = walker->transform().position();
    StepSeconds(1.0);
    const engine::Vec3 moved = walker->transform().position() - before;
    EXPECT_GT(moved.x, 0.8f) << "it walks its way (+x at ry 90)";
    EXPECT_NEAR(moved.z, 0.f, 0.01f);
}

TEST_F(Walkers, ABoxedInWalkerAlternatesIdlingAndQuarterTurns) {
    ASSERT_TRUE(LoadElements({Walker(0.f, 20.f, 0)}));
    ParkHost(3.f, 0.f);
    auto* walker = ElementAt<MapElementWalker>(0);
    ASSERT_TRUE(walker && walker->isRunning);
    // Four posts 0.4 wide stand 0.9 away, one on each side. That leaves 0.7 from the walker's
    // centre to each face, so every quarter turn ends facing another post.
    for (const engine::Vec3 p : {engine::Vec3(0.9f, 0.9f, 20.f), engine::Vec3(-0.9f, 0.9f, 20.f),
                                 engine::Vec3(0.f, 0.9f, 20.9f), engine::Vec3(0.f, 0.9f, 19.1f)})
        Block(p, {0.4f, 1.8f, 0.4f});
    const engine::Vec3 start = walker->transform().position();
    std::vector<std::pair<std::string, float>> runs;  // state, seconds in it
    std::vector<float> headings;
    for (int i = 0; i < 600; ++i) {
        Steps(1);
        const std::string& name = walker->mGameFSM.activeState()->Name;
        // A new run opens on the first step that shows another state, and the heading is read on
        // that same step, so headings[i] is the heading with which run i began.
        if (runs.empty() || runs.back().first != name) {
            runs.push_back({name, 0.f});
            headings.push_back(walker->transform().eulerAngles().y);
        }
        runs.back().second += static_cast<float>(drivingtest::kStep);
    }
    ASSERT_GE(runs.size(), 4u);
    for (size_t i = 0; i < runs.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(runs[i].first, i % 2 == 0 ? "idle" : "turn");
        // The first idle began before the count and the last is cut short.
        if (i % 2 == 0 && i > 0 && i + 1 < runs.size()) {
            EXPECT_GE(runs[i].second, 0.5f);
            EXPECT_LE(runs[i].second, 2.5f + 0.1f);
        }
        if (i >= 2 && i % 2 == 0) {
            // Compares the starts of two idles with one turn between them. A left turn lowers the
            // angle: from 0 to 270 gives 0 - 270 + 720 = 450, and the remainder by 360 is 90.
            // Adding 720 keeps the value positive, since fmod takes the sign of its first operand.
            const float turned = std::fmod(headings[i - 2] - headings[i] + 720.f, 360.f);
            EXPECT_NEAR(turned, 90.f, 0.5f) << "a quarter turn to the left";
        }
    }
    EXPECT_LT(glm::length(walker->transform().position() - start), 0.05f);
}

TEST_F(Walkers, AWalkerStruckHeadOnFliesAndOneBrushedSideOnLives) {
    struct Case {
        const char* name;
        float degrees;  // between the racer's heading and its line to the walker
        bool dies;
    };
    const Case cases[] = {
        {"head-on", 0.f, true},
        {"at 45 degrees", 45.f, true},
        {"side-on, |cos| below 0.3", 80.f, false},
        {"alongside", 90.f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        walkerStrikes = 0;
        ASSERT_TRUE(LoadElements({Walker(0.f, 20.f, 90)}));
        MotorcycleHost* host = ParkHost(3.f, 0.f);
        auto* walker = ElementAt<MapElementWalker>(0);
        ASSERT_TRUE(walker && walker->isRunning);
        ASSERT_TRUE(walker->mWarning);
        engine::Node* pelvis = walker->mRagdollTrans.get();
        ASSERT_TRUE(pelvis);
        // The racer's body turns up against the walker, half a metre short of it along -z, its velocity
        // turned from that line by the angle; the share is read from where the body and walker are.
        const engine::Vec3 from = walker->transform().position() + engine::Vec3(0.f, 0.5f, -0.5f);
        const float a = c.degrees * 3.14159265f / 180.f;
        const engine::Vec3 v = engine::Vec3(std::sin(a), 0.f, std::cos(a)) * 3.f;
        const float mass = 240.f;
        engine::Rigidbody* racer = Body(11, from, v, mass, {0.6f, 1.f, 0.6f});
        engine::Vec3 thrown{0.f}, left{0.f};
        float pelvisY = 0.f, share = 0.f;
        // Measured inside the event, because gravity and contacts change the velocities in later
        // steps. The racer has already given up its part by then, so the share is worked out from
        // v, the velocity it came with.
        engine::EventToken t =
            MapElementWalker::onBeStriked.Subscribe([&](MapElementWalker*, engine::Collider*) {
                left = racer->velocity();
                pelvisY = pelvis->transform().position().y;
                thrown = pelvis->GetComponent<engine::Rigidbody>()->velocity();
                const engine::Vec3 d = glm::normalize(walker->transform().position() - racer->position());
                share = std::fabs(glm::dot(d, glm::normalize(v))) * 0.5f;
            });
        Steps(3);
        MapElementWalker::onBeStriked.Unsubscribe(t);
        EXPECT_EQ(walkerStrikes, c.dies ? 1 : 0);
        if (c.dies) {
            // Half the cosine is handed over, so the limit of 0.3 on the cosine becomes 0.15 as a
            // share.
            ASSERT_GT(share, 0.15f);
            EXPECT_NEAR(glm::length(left), 3.f * (1.f - share), 0.02f) << "the racer keeps the rest";
            // The throw grows with the racer's mass and the pelvis height. With 240 / 60 = 4, a
            // share of 0.35 and a pelvis 1 high, its speed is 3 * 0.35 * 4 * 0.5 = 2.1.
            const engine::Vec3 expect = v * share * mass / 60.f * (pelvisY * 0.5f);
            EXPECT_NEAR(glm::length(thrown - expect), 0.f, 0.05f);
            EXPECT_FALSE(walker->isRunning);
            EXPECT_FALSE(walker->mMainCollider->enabled());
            EXPECT_FALSE(walker->mMainAnimator->enabled());
            // Bip001 holds the rag doll, which is off while the walker lives and on once it is
            // struck; the standing figure does the opposite.
            EXPECT_TRUE(walker->node()->Find("Bip001")->activeSelf());
            ASSERT_TRUE(walker->node()->Find(MapElementWalker::kFigureName));
            EXPECT_FALSE(walker->node()->Find(MapElementWalker::kFigureName)->activeSelf())
                << "the rag doll's own parts fly, the standing figure is gone";
            EXPECT_FALSE(walker->mWarning) << "the marker goes with it";
            // It is removed by where its pelvis flies, not where it stood.
            StepSeconds(0.5);
            EXPECT_NE(walker->refz(), 20.f);
            EXPECT_FLOAT_EQ(walker->refz(), pelvis->transform().position().z);
        } else {
            EXPECT_TRUE(walker->isRunning);
            EXPECT_TRUE(walker->mWarning);
            EXPECT_FALSE(walker->node()->Find("Bip001")->activeSelf());
            EXPECT_TRUE(walker->node()->Find(MapElementWalker::kFigureName)->activeSelf());
        }
        engine.DestroyImmediate(racer->node());
        engine.DestroyImmediate(host->node());
    }
}

TEST_F(Walkers, ThePlayersRacerRunningAWalkerDownThrowsIt) {
    // It walks down the racer's lane toward it.
    ASSERT_TRUE(LoadElements({Walker(0.f, 40.f, 180)}));
    MotorcycleHost* host = AddRacer("1001", 1, 0.f, 5.f);
    ASSERT_TRUE(host);
    Start(host);
    host->drive = true;
    auto* walker = ElementAt<MapElementWalker>(0);
    ASSERT_TRUE(walker);
    float speedBefore = 0.f;
    for (int i = 0; i < 400 && walkerStrikes == 0; ++i) {
        // Read before every step, so when the loop ends it holds the speed from just before the
        // strike.
        speedBefore = glm::length(Velocity(host));
        Steps(1);
    }
    ASSERT_EQ(walkerStrikes, 1);
    EXPECT_FALSE(walker->isRunning);
    EXPECT_LT(glm::length(Velocity(host)), speedBefore) << "the racer loses what it gave";
    StepSeconds(0.5);
    // refz follows the flying pelvis while the transform stays with the root, so the difference is
    // how far the throw carried along +z.
    EXPECT_GT(walker->refz(), walker->transform().position().z + 1.f) << "thrown ahead of the racer";
    EXPECT_EQ(walkerStrikes, 1);
}

TEST_F(Walkers, TheWarningMarkerBobsOverItsWalkerAndIsNotShownWhenTurnedOff) {
    const std::string W = "Entities/MapElement/Walker/";
    WriteVariant(W + "walker", W + "walker_quiet", {{"hasWarning", false}});
    ASSERT_TRUE(LoadElements({Walker(-3.f, 20.f, 90), Walker(3.f, 20.f, 270, "walker_quiet")}));
    auto* marked = ElementAt<MapElementWalker>(0);
    auto* quiet = ElementAt<MapElementWalker>(1);
    ASSERT_TRUE(marked && quiet);
    ASSERT_TRUE(marked->mWarning);
    EXPECT_EQ(marked->mWarning->parent(), marked->node());
    EXPECT_FALSE(quiet->mWarning);
    EXPECT_FALSE(quiet->node()->FindDeep("warning"));
    // Taken before the first step, at the low point of the bob: 0.5 higher after 0.3 s and back
    // down after 0.6 s.
    const float y0 = marked->mWarning->transform().localPosition().y;
    StepSeconds(0.3);
    EXPECT_NEAR(marked->mWarning->transform().localPosition().y - y0, 0.5f, 0.03f);
    StepSeconds(0.3);
    EXPECT_NEAR(marked->mWarning->transform().localPosition().y - y0, 0.f, 0.03f);
}

}  // namespace
