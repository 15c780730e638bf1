// Rigid bodies: stepping, forces, freezes, drag, kinematic motion, teleports, compounds and the
// centre of mass.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/physics/physics_fixture.h"
#include "engine/physics/sphere_collider.h"

using namespace engine;
using testsupport::kStep;

namespace {

// Checks rigid bodies by what game code can read of them: node poses, velocities, centres of mass
// and ray hits. A test builds nodes with bodies and colliders, changes them between steps,
// advances the world and compares the outcome with a number worked out by hand. Steps counts fixed
// steps of 0.02 s, so 50 of them are one second, while Frames can run a frame too short to hold a
// step. Several tests ask the body or the world right after a change, with no step in between, so
// the answer has to take the change in by itself.
class Bodies : public testsupport::PhysicsTest {};

TEST_F(Bodies, FallsUnderGravityOnlyInFixedSteps) {
    Rigidbody* rb = DynamicBox("box", {0, 10, 0}, Vec3(1));
    Frames(1, 0.01);  // half a step: nothing moves yet
    EXPECT_FLOAT_EQ(rb->node()->transform().position().y, 10.f);
    Steps(50);  // 1 s
    EXPECT_NEAR(rb->velocity().y, -9.81f, 1e-3f);
    // Falling in steps is not the exact parabola. Adding gravity to the velocity before each move
    // gives 9.81 * 0.0004 * (1 + ... + 50) = 5.003 where the formula gives 4.905, so the tolerance
    // has to cover about a tenth.
    EXPECT_NEAR(rb->node()->transform().position().y, 10.f - 0.5f * 9.81f, 0.15f);
    rb->SetUseGravity(false);
    // Switching gravity off must leave the speed already gained, so the velocity is kept here and
    // compared after ten more steps.
    Vec3 v = rb->velocity();
    Steps(10);
    EXPECT_NEAR(rb->velocity().y, v.y, 1e-4f);
}

TEST_F(Bodies, ForceModes) {
    // The mass of 2 divides Force and Impulse but not the other two modes. Force gives 10 / 2 *
    // 0.02 = 0.1 and Impulse 10 / 2 = 5, against 10 * 0.02 = 0.2 for Acceleration and a plain 10
    // for VelocityChange. The first and third act over a step, so nothing shows until one has run.
    struct Case {
        ForceMode mode;
        float atOnce;     // velocity right after the call
        float afterStep;  // after one step
    };
    // Mass 2, push of 10 along x, no gravity.
    const Case cases[] = {{ForceMode::Force, 0.f, 10.f / 2.f * float(kStep)},
                          {ForceMode::Acceleration, 0.f, 10.f * float(kStep)},
                          {ForceMode::Impulse, 5.f, 5.f},
                          {ForceMode::VelocityChange, 10.f, 10.f}};
    // Boxes of earlier cases stay in the world, still moving along x, so each new one starts 100
    // further on to keep them from touching.
    float x = 0;
    for (const Case& c : cases) {
        Rigidbody* rb = DynamicBox("box", {x, 0, 0}, Vec3(1), 2.f);
        x += 100;
        rb->SetUseGravity(false);
        rb->AddForce({10, 0, 0}, c.mode);
        EXPECT_NEAR(rb->velocity().x, c.atOnce, 1e-5f) << int(c.mode);
        Steps(1);
        EXPECT_NEAR(rb->velocity().x, c.afterStep, 1e-5f) << int(c.mode);
        Steps(1);
        EXPECT_NEAR(rb->velocity().x, c.afterStep, 1e-5f) << int(c.mode) << ": forces last one step";
    }
}

TEST_F(Bodies, PushAtAPointTurnsTheBodyUnlessRotationIsFrozen) {
    Rigidbody* free = DynamicBox("free", {0, 0, 0}, Vec3(1), 1.f);
    Rigidbody* frozen = DynamicBox("frozen", {10, 0, 0}, Vec3(1), 1.f);
    for (Rigidbody* rb : {free, frozen})
        rb->SetUseGravity(false);
    frozen->SetConstraints(RigidbodyConstraints::FreezeRotation);
    // The push along z acts 0.5 above the centre, which gives a turn of 0.5 about +x. A unit cube
    // of mass 1 has an inertia of 1/6, so it should spin at about 3 radians a second, well over
    // the 1 asked for below.
    free->AddForceAtPosition({0, 0, 1}, free->position() + Vec3(0, 0.5f, 0), ForceMode::VelocityChange);
    frozen->AddForceAtPosition({0, 0, 1}, frozen->position() + Vec3(0, 0.5f, 0), ForceMode::VelocityChange);
    EXPECT_NEAR(free->velocity().z, 1.f, 1e-5f);
    EXPECT_GT(free->angularVelocity().x, 1.f) << "a push above the centre tips it forward";
    EXPECT_NEAR(frozen->velocity().z, 1.f, 1e-5f);
    EXPECT_EQ(frozen->angularVelocity(), Vec3(0.f));
    Steps(25);
    // Compared exactly: a frozen rotation may not drift even by rounding, while the free box has
    // turned for half a second.
    EXPECT_EQ(frozen->rotation(), Quat(1, 0, 0, 0));
    EXPECT_GT(math::Angle(free->rotation(), Quat(1, 0, 0, 0)), 10.f);
}

TEST_F(Bodies, PositionFreezesHoldAndCanBeLiftedAtRunTime) {
    Rigidbody* rb = DynamicBox("box", {0, 0, 0}, Vec3(1));
    rb->SetUseGravity(false);
    rb->SetVelocity({3, 0, 0});
    rb->SetConstraints(RigidbodyConstraints::FreezePositionX);
    EXPECT_EQ(rb->velocity().x, 0.f) << "freezing stops the motion along the axis";
    // The push has a part along the frozen axis and a smaller one along z. The first must vanish
    // and the second must still move the body, which shows that one axis is frozen and not the
    // whole body.
    rb->AddForce({100, 0, 5}, ForceMode::Impulse);
    Steps(10);
    EXPECT_EQ(rb->node()->transform().position().x, 0.f);
    EXPECT_GT(rb->node()->transform().position().z, 0.5f);
    rb->SetConstraints(RigidbodyConstraints::None);
    // A velocity of 1 over ten steps covers about 0.2, so passing 0.1 shows that the axis is free
    // again.
    rb->AddForce({1, 0, 0}, ForceMode::VelocityChange);
    Steps(10);
    EXPECT_GT(rb->node()->transform().position().x, 0.1f);
}

TEST_F(Bodies, DragSlowsByItsRatePerSecond) {
    Rigidbody* rb = DynamicBox("box", {0, 0, 0}, Vec3(1));
    rb->SetUseGravity(false);
    rb->SetDrag(0.5f);
    rb->SetVelocity({10, 0, 0});
    Steps(100);  // 2 s
    // A rate of 0.5 over 2 s leaves e^-1 of the speed, about 3.679. Taking off 0.5 * 0.02 of the
    // speed each step would leave 10 * 0.99^100 = 3.660, which this tolerance already turns down,
    // so the decay has to be exponential.
    EXPECT_NEAR(rb->velocity().x, 10.f * std::exp(-1.f), 0.01f);
    LogCapture log;
    // A negative drag ends up as 0; the 0.5 set earlier is not kept.
    rb->SetDrag(-3.f);
    EXPECT_EQ(rb->drag(), 0.f);
}

TEST_F(Bodies, MovingTheNodeTeleportsAndKeepsTheVelocity) {
    Rigidbody* rb = DynamicBox("box", {0, 0, 0}, Vec3(1));
    rb->SetUseGravity(false);
    rb->SetVelocity({0, 0, 2});
    Steps(5);
    rb->node()->transform().SetPosition({50, 0, 0});
    EXPECT_EQ(rb->position(), Vec3(50, 0, 0)) << "the body follows before the next step";
    Steps(5);
    // The jump of 50 must not be turned into a speed: x stays where it was put, and z goes on at
    // its 2 a second.
    EXPECT_NEAR(rb->node()->transform().position().x, 50.f, 1e-5f);
    EXPECT_NEAR(rb->velocity().z, 2.f, 1e-5f);
}

TEST_F(Bodies, KinematicFollowsItsNodeAndPushesDynamicBodies) {
    Rigidbody* pusher = DynamicBox("pusher", {0, 0.5f, 0}, Vec3(1));
    pusher->SetKinematic(true);
    Road();
    // The pusher reaches to z = 0.5 and the box starts at 0.7, so they begin 0.2 apart.
    Rigidbody* box = DynamicBox("box", {0, 0.5f, 1.2f}, Vec3(1));
    Steps(20);
    EXPECT_NEAR(pusher->node()->transform().position().y, 0.5f, 1e-6f) << "no gravity on a kinematic body";
    for (int i = 0; i < 50; ++i) {
        // 0.04 each step is 2 m/s. After 50 steps the pusher is at z = 2 with its front face at
        // 2.5, so a box pushed cleanly has its centre near 3; the 2.7 below leaves room for some
        // overlap.
        pusher->node()->transform().Translate({0, 0, 0.04f}, Space::World);
        Steps(1);
    }
    EXPECT_NEAR(pusher->node()->transform().position().z, 2.f, 1e-4f);
    EXPECT_GT(box->node()->transform().position().z, 2.7f) << "pushed ahead";
    // Once dynamic again, the body has to obey a velocity: 3 upward for one step lifts it by about
    // 0.06.
    pusher->SetKinematic(false);
    pusher->SetVelocity({0, 3, 0});
    Steps(1);
    EXPECT_GT(pusher->node()->transform().position().y, 0.5f);
}

TEST_F(Bodies, CentreOfMassFollowsTheCollidersUntilSet) {
    Node* n = engine.CreateNode("body");
    auto* rb = n->AddComponent<Rigidbody>();
    Node* a = n->CreateChild("a");
    a->transform().SetLocalPosition({1, 0, 0});
    a->AddComponent<BoxCollider>();
    Node* b = n->CreateChild("b");
    b->transform().SetLocalPosition({-1, 0, 0});
    b->AddComponent<BoxCollider>()->SetSize(Vec3(2));  // eight times the volume
    // The centre is weighed by volume: the unit box at x = 1 counts 1 and the box of size 2 at x =
    // -1 counts 8, so (1 - 8) / 9 = -0.778.
    EXPECT_NEAR(rb->centerOfMass().x, (1.f - 8.f) / 9.f, 1e-5f);
    rb->SetCenterOfMass({0, 0, 0});
    EXPECT_EQ(rb->centerOfMass(), Vec3(0.f));
    n->transform().SetPosition({0, 5, 0});
    // A quarter turn about y carries the local +z onto the world's +x, so a centre of (0, 0, 1) in
    // the body lies at (1, 5, 0) in the world.
    n->transform().SetEulerAngles({0, 90, 0});
    rb->SetCenterOfMass({0, 0, 1});
    Vec3 w = rb->worldCenterOfMass();
    EXPECT_NEAR(w.x, 1.f, 1e-5f);
    EXPECT_NEAR(w.y, 5.f, 1e-5f);
    // Resetting drops the value set by hand and goes back to the one worked out from the
    // colliders.
    rb->ResetCenterOfMass();
    EXPECT_NEAR(rb->centerOfMass().x, (1.f - 8.f) / 9.f, 1e-5f);
}

TEST_F(Bodies, CollidersBelongToTheNearestBodyAndMoveWithIt) {
    Node* root = engine.CreateNode("racer");
    auto* rootBody = root->AddComponent<Rigidbody>();
    rootBody->SetUseGravity(false);
    Node* chassis = root->CreateChild("chassis");
    chassis->transform().SetLocalPosition({0, 1, 0});
    auto* chassisBox = chassis->AddComponent<BoxCollider>();
    auto* rootBox = root->AddComponent<BoxCollider>();
    EXPECT_EQ(chassisBox->attachedRigidbody(), rootBody);
    EXPECT_EQ(rootBox->attachedRigidbody(), rootBody);

    // A body added to the child takes the child's colliders with it.
    auto* chassisBody = chassis->AddComponent<Rigidbody>();
    EXPECT_EQ(chassisBox->attachedRigidbody(), chassisBody);
    // The upward speed takes the chassis from 1 to about 2.6 in ten steps, gravity included. The
    // root has to stay behind although it is the parent node, since each body now moves by itself.
    chassisBody->SetVelocity({0, 9, 3});
    Steps(10);
    EXPECT_GT(chassis->transform().position().y, 1.5f);
    EXPECT_NEAR(root->transform().position().y, 0.f, 1e-5f);
    // At a height of 0.2 the ray can meet the root's box alone, as the chassis box has risen clear
    // of it.
    auto hit = world.Raycast({0, 0.2f, -5}, {0, 0, 1}, 10.f);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->collider, rootBox);
    EXPECT_EQ(hit->rigidbody, rootBody);

    // With the nearer body gone, the collider falls back to the next one up its chain of parents.
    engine.DestroyImmediate(chassisBody);
    EXPECT_EQ(chassisBox->attachedRigidbody(), rootBody);
}

// A racer leans its chassis every frame: the collider moves within the body, which goes on with its
// motion and its rest on the road, and queries find the collider where it went. One racer stands on
// the road, one glides above it.
TEST_F(Bodies, ACollidersMoveWithinItsBodyIsTakenEveryStep) {
    Road();
    struct Racer {
        Node* root;
        Node* rider;
        Rigidbody* body;
    };
    auto make = [&](const Vec3& at) {
        Node* root = engine.CreateNode("racer");
        root->transform().SetPosition(at);
        auto* body = root->AddComponent<Rigidbody>();
        body->SetMass(10.f);
        body->SetConstraints(RigidbodyConstraints::FreezeRotation);
        root->AddComponent<BoxCollider>()->SetSize({0.6f, 0.6f, 1.8f});
        Node* rider = root->CreateChild("rider");
        rider->transform().SetLocalPosition({0, 1, 0});
        rider->AddComponent<BoxCollider>()->SetSize({0.4f, 0.8f, 0.4f});
        return Racer{root, rider, body};
    };
    // The root's box is 0.6 high, so a centre at 0.3 sets it right on the road, with nothing to
    // fall before it settles.
    const Racer standing = make({0, 0.3f, 0}), gliding = make({5, 3, 0});
    gliding.body->SetUseGravity(false);
    Steps(50);
    const Vec3 rest = standing.root->transform().position(), start = gliding.root->transform().position();
    ASSERT_NEAR(rest.y, 0.3f, 0.02f);

    gliding.body->SetVelocity({0, 0, 2});
    for (int i = 1; i <= 40; ++i) {
        SCOPED_TRACE(i);
        // The lean swings by up to 0.5 to either side. At 0.5 it moves the centre of mass by 0.5 *
        // 0.128 / 0.776 = 0.082, and that shift must not carry the body along or change its speed.
        const float lean = 0.5f * std::sin(0.3f * float(i));
        for (const Racer& r : {standing, gliding}) {
            r.rider->transform().SetLocalPosition({lean, 1, 0});
            const Vec3 at = r.root->transform().position();
            // Cast before the step, so the query itself has to pick up the pose just set. At this
            // height the ray passes over the root's box and meets the rider's left face, half its
            // width of 0.4 before its centre.
            auto hit = world.Raycast({at.x - 2, at.y + 1, at.z}, {1, 0, 0}, 4.f);
            ASSERT_TRUE(hit);
            // A hit names the node of the body, not the child node that holds the collider.
            EXPECT_EQ(hit->node, r.root);
            EXPECT_NEAR(hit->point.x, at.x + lean - 0.2f, 1e-3f);
            // The boxes' volumes, 0.648 and 0.128, weigh the centre.
            EXPECT_NEAR(r.body->centerOfMass().x, lean * 0.128f / 0.776f, 1e-4f);
        }
        Steps(1);
    }
    const Vec3 stood = standing.root->transform().position(), glided = gliding.root->transform().position();
    EXPECT_NEAR(stood.x, rest.x, 2e-3f);
    EXPECT_NEAR(stood.y, rest.y, 2e-3f);
    EXPECT_NEAR(stood.z, rest.z, 2e-3f);
    // 40 steps of 0.02 s at a speed of 2 are 1.6 along z; losing speed to the changes of shape
    // would show up here.
    EXPECT_NEAR(glided.z - start.z, 40 * kStep * 2.f, 1e-3f);
    EXPECT_NEAR(glided.x, start.x, 1e-4f);
    EXPECT_NEAR(gliding.body->velocity().z, 2.f, 1e-4f);
}

// Colliders whose chains up to their bodies start alike (the same node pose under different leans,
// two colliders on one node) each take the pose of their own chain.
TEST_F(Bodies, CollidersOnAlikeChainsEachTakeTheirOwnPose) {
    struct Racer {
        Node* root;
        Node* lean;
    };
    std::vector<Racer> racers;
    for (int i = 0; i < 3; ++i) {
        Node* root = engine.CreateNode("racer");
        root->transform().SetPosition({0, 0, 10.f * float(i)});
        root->AddComponent<Rigidbody>()->SetUseGravity(false);
        Node* lean = root->CreateChild("lean");
        Node* seat = lean->CreateChild("seat");
        seat->transform().SetLocalPosition({0, 1, 0});
        seat->AddComponent<BoxCollider>()->SetSize(Vec3(0.4f));
        // A second box on the same node, told apart by its centre alone: it lies at 1 + 2 = 3
        // above the root, the first at 1.
        auto* high = seat->AddComponent<BoxCollider>();
        high->SetSize(Vec3(0.4f));
        high->SetCenter({0, 2, 0});
        racers.push_back({root, lean});
    }
    for (int step = 0; step < 3; ++step) {
        SCOPED_TRACE(step);
        // All leans are set before any ray is cast, so a pose worked out for one racer and reused
        // for the next would show. The leans differ by racer and by step: the second racer goes
        // through 0.2, 0.4 and 0.6.
        for (size_t i = 0; i < racers.size(); ++i)
            racers[i].lean->transform().SetLocalPosition({0.1f * float(i + 1) * float(step + 1), 0, 0});
        for (size_t i = 0; i < racers.size(); ++i) {
            SCOPED_TRACE(i);
            const Vec3 at = racers[i].root->transform().position();
            const float lean = racers[i].lean->transform().localPosition().x;
            // The boxes span 0.8 to 1.2 and 2.8 to 3.2, so each height tests one of the two
            // colliders.
            for (float y : {1.f, 3.f}) {
                auto hit = world.Raycast({at.x - 2, at.y + y, at.z}, {1, 0, 0}, 4.f);
                ASSERT_TRUE(hit);
                EXPECT_EQ(hit->node, racers[i].root);
                EXPECT_NEAR(hit->point.x, at.x + lean - 0.2f, 1e-4f);
            }
        }
        Steps(1);
    }
}

// A collider two or more nodes below the one that leans is re-posed however the lean is set: once,
// twice in a row, or with its world pose read in between.
TEST_F(Bodies, AColliderDeepBelowAMovedNodeIsTakenAtItsNewPose) {
    enum class Moves { Once, TwiceInARow, ReadBetween };
    struct Case {
        const char* name;
        int below;  // nodes from the leaning one down to the collider's
        Moves moves;
    };
    const Case cases[] = {{"two below, moved once", 2, Moves::Once},
                          {"two below, moved twice in a row", 2, Moves::TwiceInARow},
                          {"two below, read between moves", 2, Moves::ReadBetween},
                          {"three below, moved once", 3, Moves::Once},
                          {"three below, moved twice in a row", 3, Moves::TwiceInARow}};
    float z = 0.f;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Racers of earlier cases stay in the world, so each case gets its own place along z, out
        // of reach of the other rays.
        z += 10.f;
        Node* root = engine.CreateNode("racer");
        root->transform().SetPosition({0, 0, z});
        root->AddComponent<Rigidbody>()->SetUseGravity(false);
        Node* lean = root->CreateChild("lean");
        Node* seat = lean;
        // Each pass hangs a new node under the last one, so seat ends up the given number of nodes
        // below lean. The nodes in between keep their default pose and are never touched
        // themselves.
        for (int i = 0; i < c.below; ++i)
            seat = seat->CreateChild("part");
        seat->transform().SetLocalPosition({0, 1, 0});
        seat->AddComponent<BoxCollider>()->SetSize(Vec3(0.4f));
        Steps(1);
        for (int round = 1; round <= 3; ++round) {
            SCOPED_TRACE(round);
            const float x = 0.3f * float(round);
            // The first of two moves goes to the opposite side, so a collider left at it is
            // plainly off: in the first round its face would be at -0.5 instead of 0.1.
            if (c.moves != Moves::Once) lean->transform().SetLocalPosition({-x, 0, 0});
            // Reading the world pose here makes it be worked out for the first move; the second
            // move must still replace it.
            if (c.moves == Moves::ReadBetween) (void)seat->transform().position();
            lean->transform().SetLocalPosition({x, 0, 0});
            const Vec3 at = root->transform().position();
            auto hit = world.Raycast({at.x - 2, at.y + 1, at.z}, {1, 0, 0}, 4.f);
            ASSERT_TRUE(hit);
            EXPECT_EQ(hit->node, root);
            EXPECT_NEAR(hit->point.x, at.x + x - 0.2f, 1e-4f);
            Steps(1);
        }
    }
}

// A collider whose node goes to another body leaves the first body's shape and joins the second's.
TEST_F(Bodies, AColliderReparentedToAnotherBodyLeavesTheFirst) {
    Node* first = engine.CreateNode("first");
    first->AddComponent<Rigidbody>()->SetUseGravity(false);
    first->AddComponent<BoxCollider>();
    Node* second = engine.CreateNode("second");
    second->transform().SetPosition({10, 0, 0});
    auto* secondBody = second->AddComponent<Rigidbody>();
    secondBody->SetUseGravity(false);
    second->AddComponent<BoxCollider>();
    Node* part = first->CreateChild("part");
    part->transform().SetLocalPosition({0, 2, 0});
    auto* partBox = part->AddComponent<BoxCollider>();
    Steps(2);
    ASSERT_TRUE(world.Raycast({-2, 2, 0}, {1, 0, 0}, 4.f));

    // The false lets the part keep its local pose, so it jumps from (0, 2, 0) to (10, 2, 0) along
    // with its new parent. Both rays are cast without a step in between, so the change of body has
    // to show at once.
    part->SetParent(second, false);
    EXPECT_FALSE(world.Raycast({-2, 2, 0}, {1, 0, 0}, 4.f));
    auto hit = world.Raycast({8, 2, 0}, {1, 0, 0}, 4.f);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->collider, partBox);
    EXPECT_EQ(hit->rigidbody, secondBody);
}

TEST_F(Bodies, DisabledBodyKeepsItsVelocityAndResumes) {
    Rigidbody* rb = DynamicBox("box", {0, 0, 0}, Vec3(1));
    rb->SetUseGravity(false);
    rb->SetVelocity({1, 0, 0});
    rb->SetEnabled(false);
    Steps(10);
    EXPECT_EQ(rb->node()->transform().position().x, 0.f);
    // A disabled body leaves the world altogether and is not just held still.
    EXPECT_EQ(world.bodyCount(), 0u);
    rb->SetEnabled(true);
    Steps(10);
    EXPECT_NEAR(rb->velocity().x, 1.f, 1e-5f);
    // Ten steps at the kept speed of 1 make 0.2; the time spent disabled adds nothing.
    EXPECT_NEAR(rb->node()->transform().position().x, 0.2f, 1e-4f);
}

TEST_F(Bodies, BadValuesAreRefusedWithALogLine) {
    Rigidbody* rb = DynamicBox("box", {0, 0, 0}, Vec3(1), 3.f);
    LogCapture log;
    rb->SetMass(0.f);
    rb->SetMass(std::nanf(""));
    rb->SetVelocity({std::nanf(""), 0, 0});
    rb->AddForce({INFINITY, 0, 0});
    EXPECT_EQ(rb->mass(), 3.f);
    // One warning for each of the four refused calls, with the mass still at its first value of 3.
    EXPECT_EQ(log.Count(LogLevel::Warning), 4u);
    // Stepping afterwards shows that no bad number got into the motion, where it would spread to
    // the position.
    Steps(2);
    EXPECT_TRUE(std::isfinite(rb->node()->transform().position().x));
}

TEST_F(Bodies, ContinuousBodyDoesNotSkipThroughAThinFloor) {
    Box("floor", {0, 0, 0}, {10, 0.05f, 10});
    Rigidbody* rb = DynamicBox("bullet", {0, 3, 0}, Vec3(0.2f));
    rb->SetCollisionDetectionMode(CollisionDetectionMode::Continuous);
    // 80 m/s is 1.6 a step, over thirty times the floor's thickness. From a height of 3 the body
    // would be at about 1.4 after one step and below the floor after two, without ever overlapping
    // it at the end of a step.
    rb->SetVelocity({0, -80, 0});
    for (int i = 0; i < 50; ++i) {
        Steps(1);
        ASSERT_GT(rb->node()->transform().position().y, 0.f) << "step " << i;
    }
}

TEST_F(Bodies, InterpolatedBodyIsDrawnBetweenStepsAndReadStepped) {
    Rigidbody* rb = DynamicBox("box", {0, 0, 0}, Vec3(1));
    rb->SetUseGravity(false);
    rb->SetInterpolation(RigidbodyInterpolation::Interpolate);
    rb->SetVelocity({1, 0, 0});
    float drawnX = -1;
    // The pose is read inside the render phase because the blended one is shown there; after the
    // frame the same call gives the stepped pose again. Starting from -1 makes a handler that
    // never ran fail the check.
    engine.AddPhaseHandler(Phase::Render, [&] { drawnX = rb->node()->transform().position().x; });
    Steps(1);         // x = 0.02 after one step
    // This frame is too short for a step, so the drawing moves on while the body does not. It runs
    // behind the stepped pose, blending the last two steps: half of the way from 0 to 0.02 is
    // 0.01.
    Frames(1, 0.01);  // half way to the next step
    EXPECT_NEAR(drawnX, 0.01f, 1e-5f) << "drawn half way between 0 and 0.02";
    EXPECT_NEAR(rb->node()->transform().position().x, 0.02f, 1e-6f) << "game code reads the stepped pose";
}

}  // namespace
