// Collision and trigger events: who hears them, once per pair and step, the layer matrix, the
// relative velocity before the solver, and handlers that change the scene under the dispatch.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/physics/capsule_collider.h"
#include "engine/physics/mesh_collider.h"
#include "engine/physics/physics_fixture.h"
#include "engine/physics/sphere_collider.h"

using namespace engine;

namespace {

// Records the events that reach a node, and the tests below compare the record with what the scene
// should have produced. Each scene gets its listeners first and is then stepped, so the log holds
// entries in the order the dispatch made them. Collision entries start with enter, stay or exit
// and trigger entries with tenter, tstay or texit, followed by the other side's node name, so the
// two kinds never count as one another. Enter and stay events are also kept whole for a look at
// their contacts after the step. Their collider and node pointers are not owned and outlive what
// they point to if a handler destroys it.
struct Recorder : Component, CollisionListener {
    std::vector<std::string> log;
    std::vector<Collision> enters;
    std::vector<Collider*> triggerOthers;
    // Optional hook, run after the entry is logged, so a test can change the scene from inside the
    // dispatch and still find the event that led to it.
    std::function<void(Collider*)> onTriggerEnter;
    void OnCollisionEnter(const Collision& c) override {
        log.push_back("enter " + c.collider->node()->name());
        enters.push_back(c);
    }
    std::vector<Collision> stays;
    void OnCollisionStay(const Collision& c) override {
        log.push_back("stay " + c.collider->node()->name());
        stays.push_back(c);
    }
    void OnCollisionExit(const Collision& c) override { log.push_back("exit " + c.collider->node()->name()); }
    void OnTriggerEnter(Collider* other) override {
        log.push_back("tenter " + other->node()->name());
        triggerOthers.push_back(other);
        if (onTriggerEnter) onTriggerEnter(other);
    }
    void OnTriggerStay(Collider* other) override { log.push_back("tstay " + other->node()->name()); }
    void OnTriggerExit(Collider* other) override { log.push_back("texit " + other->node()->name()); }
    int Count(const std::string& entry) const { return int(std::count(log.begin(), log.end(), entry)); }
};

class Contacts : public testsupport::PhysicsTest {};

TEST_F(Contacts, EnterStayExitOncePerPairAndStep) {
    Road();
    Rigidbody* box = DynamicBox("box", {0, 1.5f, 0}, Vec3(1), 1.f);
    auto* rec = box->node()->AddComponent<Recorder>();
    auto* roadRec = engine.Find("road")->AddComponent<Recorder>();
    Steps(100);
    ASSERT_EQ(rec->Count("enter road"), 1);
    EXPECT_EQ(rec->log.front(), "enter road");
    int stays = rec->Count("stay road");
    EXPECT_GT(stays, 40) << "a resting box touches the road with four points, reported once a step";
    // One enter and the stays make up the whole log, so the contact did not flicker out and in
    // while the box settled.
    EXPECT_EQ(int(rec->log.size()), 1 + stays);
    EXPECT_EQ(roadRec->Count("enter box"), 1);
    EXPECT_EQ(roadRec->Count("stay box"), stays);

    // The box is lifted away without any collision, so the exit has to come from the pair being
    // missed in the next step.
    box->node()->transform().SetPosition({0, 5, 0});
    Steps(1);
    EXPECT_EQ(rec->log.back(), "exit road");
    EXPECT_EQ(roadRec->log.back(), "exit box");
    // The box is still in the air for these steps; an exit must not be repeated while the pair
    // stays apart.
    Steps(10);
    EXPECT_EQ(rec->Count("exit road"), 1);
}

TEST_F(Contacts, RelativeVelocityIsTakenBeforeTheSolverAndNormalsPointAtTheListener) {
    Road();
    // The lower face starts 0.1 above the road and moves down at 8 m/s, so the hit falls within
    // the three steps.
    Rigidbody* ball = DynamicBox("ball", {0, 0.6f, 0}, Vec3(1), 1.f);
    ball->SetVelocity({0, -8, 0});
    auto* rec = ball->node()->AddComponent<Recorder>();
    auto* roadRec = engine.Find("road")->AddComponent<Recorder>();
    Steps(3);
    ASSERT_EQ(rec->enters.size(), 1u);
    // The velocity is the other side's minus the listener's: 0 - (-8) = 8 for the box, and -8 - 0
    // = -8 for the road. The tolerance leaves room for the speed gravity adds before the hit.
    // After the solver both would be near 0.
    const Collision& c = rec->enters[0];
    EXPECT_NEAR(c.relativeVelocity.y, 8.f, 0.3f) << "the road minus the falling box, before the stop";
    // The road has no Rigidbody, so the pointer is null and the node is the collider's own.
    EXPECT_EQ(c.rigidbody, nullptr);
    EXPECT_EQ(c.node->name(), "road");
    EXPECT_EQ(c.layer, testsupport::kRoad);
    EXPECT_EQ(c.thisCollider, ball->node()->GetComponent<BoxCollider>());
    ASSERT_FALSE(c.contacts.empty());
    for (const ContactPoint& p : c.contacts) {
        EXPECT_NEAR(p.normal.y, 1.f, 1e-3f) << "from the road toward the box";
        EXPECT_NEAR(p.point.y, 0.f, 0.05f);
        EXPECT_EQ(p.otherCollider, c.collider);
    }
    ASSERT_EQ(roadRec->enters.size(), 1u);
    EXPECT_NEAR(roadRec->enters[0].relativeVelocity.y, -8.f, 0.3f);
    EXPECT_EQ(roadRec->enters[0].rigidbody, ball);
    EXPECT_NEAR(roadRec->enters[0].contacts[0].normal.y, -1.f, 1e-3f);
}

TEST_F(Contacts, EventsReachTheColliderNodeAndTheBodyNode) {
    Road();
    Node* racer = engine.CreateNode("racer");
    racer->transform().SetPosition({0, 1, 0});
    racer->AddComponent<Rigidbody>();
    Node* chassis = racer->CreateChild("chassis");
    Node* body = chassis->CreateChild("body");
    body->AddComponent<BoxCollider>();
    auto* onRoot = racer->AddComponent<Recorder>();
    auto* onBody = body->AddComponent<Recorder>();
    auto* onChassis = chassis->AddComponent<Recorder>();
    // Shares its node with onRoot, so the enabled flag is the one thing that can explain a
    // difference between their logs.
    auto* disabled = racer->AddComponent<Recorder>();
    disabled->SetEnabled(false);
    Steps(60);
    EXPECT_EQ(onRoot->Count("enter road"), 1);
    EXPECT_EQ(onBody->Count("enter road"), 1);
    EXPECT_TRUE(onChassis->log.empty()) << "a node between the two hears nothing";
    EXPECT_TRUE(disabled->log.empty());
    ASSERT_EQ(onRoot->enters.size(), 1u);
}

TEST_F(Contacts, LayerMatrixDecidesWhatCollides) {
    struct Case {
        const char* what;
        bool collide;
    };
    for (Case c : {Case{"pair that collides", true}, {"pair that does not", false}}) {
        // Each case has its own engine and world, so neither the fixture's scene nor the other
        // case's layer table can reach it.
        Engine e;
        PhysicsWorld& w = PhysicsWorld::Of(e);
        LayerTable table;
        table.SetCollision(3, 4, c.collide);
        w.SetLayers(table);
        Node* floor = e.CreateNode("floor");
        floor->SetLayer(4);
        floor->AddComponent<BoxCollider>()->SetSize({10, 1, 10});
        Node* box = e.CreateNode("box");
        box->SetLayer(3);
        box->transform().SetPosition({0, 2, 0});
        box->AddComponent<BoxCollider>();
        box->AddComponent<Rigidbody>();
        auto* rec = box->AddComponent<Recorder>();
        for (int i = 0; i < 100; ++i)
            e.Step(0.02);
        EXPECT_EQ(rec->Count("enter floor"), c.collide ? 1 : 0) << c.what;
        // The floor's top is at 0.5: a box it holds keeps its centre above that, and a box it
        // ignores has fallen past it.
        EXPECT_EQ(box->transform().position().y > 0.5f, c.collide) << c.what;
    }
}

TEST_F(Contacts, LayerChangedAtRunTimeTakesEffect) {
    LayerTable table;
    table.SetCollision(3, testsupport::kRoad, false);
    world.SetLayers(table);
    Road();
    Rigidbody* box = DynamicBox("box", {0, 0.5f, 0}, Vec3(1), 1.f);
    Steps(20);
    EXPECT_NEAR(box->node()->transform().position().y, 0.5f, 0.02f);
    // The box is already resting, so the change must also undo a contact that exists, not just
    // filter new ones.
    box->node()->SetLayer(3);
    Steps(20);
    EXPECT_LT(box->node()->transform().position().y, 0.f) << "now it falls through the road";
}

TEST_F(Contacts, CompoundChildrenCollideByTheirOwnLayers) {
    LayerTable table;
    table.SetCollision(3, testsupport::kRoad, false);
    world.SetLayers(table);
    Road();
    Node* root = engine.CreateNode("two layers");
    root->transform().SetPosition({0, 1, 0});
    root->AddComponent<Rigidbody>();
    Node* ghost = root->CreateChild("ghost");
    ghost->SetLayer(3);
    ghost->transform().SetLocalPosition({0, -0.6f, 0});  // hangs below the solid part
    ghost->AddComponent<BoxCollider>()->SetSize({1, 0.2f, 1});
    Node* solid = root->CreateChild("solid");
    solid->AddComponent<BoxCollider>()->SetSize({1, 0.2f, 1});
    auto* rec = ghost->AddComponent<Recorder>();
    Steps(100);
    // The solid child has a half height of 0.1, so the root rests at 0.1. That puts the ghost's
    // centre at -0.5, wholly below the road's surface, which works only if its layer is judged
    // apart from its sibling's.
    EXPECT_NEAR(root->transform().position().y, 0.1f, 0.03f) << "resting on the solid child";
    EXPECT_TRUE(rec->log.empty());
}

// A mesh among a body's colliders: its triangles must not be taken for the body's other colliders.
TEST_F(Contacts, ContactWithAMeshChildOfAKinematicBodyNamesThatChild) {
    Node* platform = engine.CreateNode("platform");
    platform->AddComponent<Rigidbody>()->SetKinematic(true);
    Node* far = platform->CreateChild("far box");
    // Added ahead of the deck, so it is the body's first collider: a triangle number taken for a
    // collider number could name this box, 50 m from the contact.
    far->transform().SetLocalPosition({-50, 0, 0});
    far->AddComponent<BoxCollider>();
    auto mesh = std::make_shared<PhysicsMesh>();
    for (int row = 0; row <= 4; ++row) {  // eight triangles in four strips along z
        mesh->vertices.push_back({-10, 0, -10 + 5.f * row});
        mesh->vertices.push_back({10, 0, -10 + 5.f * row});
    }
    // Each pass joins two rows into two triangles: i = 0 gives 0, 2, 1 and 1, 2, 3. The last pass,
    // i = 6, reaches index 9, the last of the ten vertices.
    for (uint32_t i = 0; i < 8; i += 2)
        mesh->indices.insert(mesh->indices.end(), {i, i + 2, i + 1, i + 1, i + 2, i + 3});
    Node* deck = platform->CreateChild("deck");
    deck->AddComponent<MeshCollider>()->SetMesh(mesh);
    // At z 7 the box lies within the strip from 5 to 10, whose triangles come last in the index
    // list, so their numbers are larger than the body's count of colliders.
    Rigidbody* box = DynamicBox("box", {0, 1, 7}, Vec3(1));  // over the last strip
    auto* boxRec = box->node()->AddComponent<Recorder>();
    auto* platformRec = platform->AddComponent<Recorder>();
    Steps(50);
    ASSERT_NEAR(box->node()->transform().position().y, 0.5f, 0.03f) << "resting on the deck";
    ASSERT_EQ(boxRec->enters.size(), 1u);
    EXPECT_EQ(boxRec->enters[0].collider->node(), deck);
    ASSERT_EQ(platformRec->enters.size(), 1u);
    EXPECT_EQ(platformRec->enters[0].thisCollider->node(), deck);
}

TEST_F(Contacts, TriggerEntersOncePerEntry) {
    // The gate spans z 4 to 6 and the rider has a half size of 0.25, so they overlap while the
    // rider's centre goes from 3.75 to 6.25.
    Node* gate = Box("gate", {0, 1, 5}, Vec3(2), 12);
    gate->GetComponent<BoxCollider>()->SetTrigger(true);
    auto* gateRec = gate->AddComponent<Recorder>();
    Rigidbody* rider = DynamicBox("rider", {0, 1, 0}, Vec3(0.5f), 1.f, testsupport::kMotor);
    rider->SetUseGravity(false);
    auto* rec = rider->node()->AddComponent<Recorder>();
    rider->SetVelocity({0, 0, 5});
    Steps(100);  // through the gate and out
    EXPECT_EQ(rec->Count("tenter gate"), 1);
    EXPECT_EQ(rec->Count("texit gate"), 1);
    EXPECT_GT(rec->Count("tstay gate"), 5);
    EXPECT_EQ(gateRec->Count("tenter rider"), 1);
    ASSERT_EQ(gateRec->triggerOthers.size(), 1u);
    EXPECT_EQ(gateRec->triggerOthers[0]->attachedRigidbody(), rider);
    EXPECT_NEAR(rider->velocity().z, 5.f, 1e-4f) << "a trigger pushes nothing";
    // The way back is a new entry: the pair must have been forgotten at the exit, or the second
    // enter would be missing.
    rider->SetVelocity({0, 0, -5});
    Steps(100);
    EXPECT_EQ(rec->Count("tenter gate"), 2);
    EXPECT_EQ(rec->Count("texit gate"), 2);
}

// A body that comes to rest inside a scenery trigger, and falls asleep there, is still reported
// inside it every step, and leaves it when pushed out.
TEST_F(Contacts, ABodyRestingInATriggerStaysInsideItUntilItLeaves) {
    Road();
    // The pad spans y -0.5 to 2.5, so the crate, from 0 to 1, lies wholly inside it at rest.
    Node* pad = Box("pad", {0, 1, 0}, Vec3(3), 12);
    pad->GetComponent<BoxCollider>()->SetTrigger(true);
    auto* padRec = pad->AddComponent<Recorder>();
    Rigidbody* crate = DynamicBox("crate", {0, 0.5f, 0}, Vec3(1), 1.f, testsupport::kMotor);
    auto* rec = crate->node()->AddComponent<Recorder>();
    Steps(400);  // settled and asleep
    EXPECT_EQ(rec->Count("tenter pad"), 1);
    const int stays = rec->Count("tstay pad");
    Steps(50);
    // Exactly one stay for each of the 50 steps, although a sleeping body no longer moves or makes
    // new contacts.
    EXPECT_EQ(rec->Count("tstay pad"), stays + 50);
    EXPECT_EQ(padRec->Count("tstay crate"), stays + 50);
    // A new velocity has to wake the crate. It is clear of the pad once its centre passes z 2, the
    // sum of the half sizes 1.5 and 0.5.
    crate->SetVelocity({0, 0, 8});
    Steps(50);
    EXPECT_EQ(rec->Count("texit pad"), 1);
    EXPECT_EQ(padRec->Count("texit crate"), 1);
    EXPECT_EQ(rec->Count("tenter pad"), 1);
}

// Triggers that stand still, and kinematic bodies that do, are left out of the step's re-boxing;
// they still meet a body asleep where they are put or moved to, and a sleeping body moved into them.
TEST_F(Contacts, StillTriggersAndKinematicBodiesMeetSleepingBodies) {
    Road();
    Rigidbody* crate = DynamicBox("crate", {0, 0.5f, 0}, Vec3(1), 1.f, testsupport::kMotor);
    auto* rec = crate->node()->AddComponent<Recorder>();
    Rigidbody* sweeper = DynamicBox("sweeper", {0, 0.5f, 20}, Vec3(1));
    sweeper->SetKinematic(true);
    Steps(400);  // settled and asleep; the sweeper long filed as standing still

    // The crate sleeps and the pad never moves, so neither side's motion can reveal the pair;
    // creating the pad must be enough.
    Node* pad = Box("pad", {0, 1, 0}, Vec3(3), 12);
    pad->GetComponent<BoxCollider>()->SetTrigger(true);
    Steps(50);
    EXPECT_EQ(rec->Count("tenter pad"), 1) << "put onto the sleeping crate";
    pad->transform().SetPosition({0, 1, 10});
    Steps(50);
    EXPECT_EQ(rec->Count("texit pad"), 1) << "moved off it";
    pad->transform().SetPosition({0, 1, 0});
    Steps(50);
    EXPECT_EQ(rec->Count("tenter pad"), 2) << "moved back onto it";

    // The sweeper's near face is at z 20.5 and the crate's is now at 20.98 - 0.5 = 20.48, an
    // overlap of 0.02 that counts as a touch.
    crate->node()->transform().SetPosition({0, 0.5f, 20.98f});
    Steps(5);
    EXPECT_EQ(rec->Count("enter sweeper"), 1) << "a sleeping body put against the still kinematic body";
    // This brings the sweeper's face to 21.1, past the crate's face at about 20.5. A crate that
    // slept on would stay near z 20.98, below the limit of 21.05.
    sweeper->node()->transform().SetPosition({0, 0.5f, 20.6f});
    Steps(5);
    EXPECT_GT(crate->node()->transform().position().z, 21.05f) << "pushed when the kinematic body moves";
}

TEST_F(Contacts, TriggerSwitchedOffOnEntryFiresOnce) {
    Node* rocket = Box("rocket", {0, 1, 3}, Vec3(1), 16);
    auto* trigger = rocket->GetComponent<BoxCollider>();
    trigger->SetTrigger(true);
    Rigidbody* rider = DynamicBox("rider", {0, 1, 0}, Vec3(0.5f), 1.f, testsupport::kMotor);
    rider->SetUseGravity(false);
    auto* rec = rider->node()->AddComponent<Recorder>();
    // Switches the rocket's trigger off in the middle of the dispatch, before the rocket's own
    // listener is known to have been told.
    rec->onTriggerEnter = [](Collider* other) { other->SetEnabled(false); };
    auto* rocketRec = rocket->AddComponent<Recorder>();
    rider->SetVelocity({0, 0, 4});
    Steps(60);
    EXPECT_EQ(rec->Count("tenter rocket"), 1);
    EXPECT_EQ(rec->Count("tstay rocket"), 0);
    EXPECT_EQ(rec->Count("texit rocket"), 0) << "a switched-off pair ends without an exit";
    EXPECT_EQ(rocketRec->Count("tenter rider"), 1) << "the other side still hears the touch that happened";
    // Sends the rider over the same stretch again; a collider that is switched off must give no
    // second entry.
    rider->node()->transform().SetPosition({0, 1, 0});
    Steps(60);
    EXPECT_EQ(rec->Count("tenter rocket"), 1);
}

TEST_F(Contacts, HandlerThatDestroysTheOtherSideAtOnceIsSafe) {
    Node* road = Road();
    // The boxes start 0.01 above the road and 3 m apart, so they land at about the same time
    // without touching each other. Their own recorders are destroyed along with them, so the
    // dispatch must not go on to call those.
    for (int i = 0; i < 3; ++i)
        DynamicBox("box", {float(i) * 3, 0.51f, 0}, Vec3(1), 1.f)->node()->AddComponent<Recorder>();
    struct Destroyer : Component, CollisionListener {
        void OnCollisionEnter(const Collision& c) override { engine().DestroyImmediate(c.node); }
    };
    // Added before the Recorder on the same node, so it hears each event first and the box is
    // already gone when the Recorder's turn comes.
    road->AddComponent<Destroyer>();
    auto* rec = road->AddComponent<Recorder>();
    Steps(10);
    EXPECT_EQ(rec->Count("enter box"), 0) << "each box is gone before the next listener";
    EXPECT_EQ(world.bodyCount(), 0u);
    EXPECT_EQ(world.colliderCount(), 1u);
}

TEST_F(Contacts, HandlerThatDestroysItsOwnColliderAtOnceEndsThePairForTheListenersAfterIt) {
    Road();
    Node* racer = engine.CreateNode("racer");
    racer->transform().SetPosition({0, 1, 0});
    racer->AddComponent<Rigidbody>();
    Node* body = racer->CreateChild("body");
    auto* own = body->AddComponent<BoxCollider>();
    struct Destroyer : Component, CollisionListener {
        void OnCollisionEnter(const Collision& c) override { engine().DestroyImmediate(c.thisCollider); }
    };
    // The order matters: the Destroyer comes ahead of the Recorder on this node, and the root's
    // Recorder hears the event through the body. Both are due an event whose thisCollider has just
    // been freed.
    body->AddComponent<Destroyer>();
    auto* onBody = body->AddComponent<Recorder>();
    auto* onRoot = racer->AddComponent<Recorder>();
    const void* gone = own;  // compared, never read
    Steps(60);
    EXPECT_EQ(world.colliderCount(), 1u) << "only the road is left";
    for (const Recorder* rec : {onBody, onRoot}) {
        EXPECT_EQ(rec->Count("enter road"), 0) << rec->node()->name();
        // The list should be empty by now. If it is not, these checks tell whether the late event
        // also carried the freed pointer, and they compare it without following it.
        for (const Collision& c : rec->enters) {
            EXPECT_NE(c.thisCollider, gone) << rec->node()->name() << " heard of a freed collider";
            for (const ContactPoint& p : c.contacts)
                EXPECT_NE(p.thisCollider, gone) << rec->node()->name();
        }
    }
}

TEST_F(Contacts, DisabledColliderLetsThingsThroughUntilEnabled) {
    Node* floor = Box("floor", {0, 0, 0}, {10, 0.5f, 10});
    Rigidbody* box = DynamicBox("box", {0, 1, 0}, Vec3(0.5f), 1.f);
    // Switched off after the body is in place, so the collider has to leave a simulation it had
    // already joined.
    floor->GetComponent<BoxCollider>()->SetEnabled(false);
    Steps(25);
    EXPECT_LT(box->node()->transform().position().y, 0.f);
    box->node()->transform().SetPosition({0, 1, 0});
    // The speed gathered in the fall would otherwise carry over and drive the box into the floor
    // from its new place.
    box->SetVelocity(Vec3(0));
    floor->GetComponent<BoxCollider>()->SetEnabled(true);
    Steps(50);
    // The floor's top is at 0.25 and the box has a half size of 0.25, so it rests at 0.5.
    EXPECT_NEAR(box->node()->transform().position().y, 0.5f, 0.02f);
}

TEST_F(Contacts, BouncinessAndFrictionComeFromTheMaterials) {
    struct Case {
        const char* what;
        float friction, bounciness;
        float minHeight, maxHeight;  // highest point after the first bounce
        float minSlide, maxSlide;    // distance slid from a 4 m/s start
    };
    // The ball drops 2 m, from a centre at 2.5 to one at 0.5, so a full bounce should return close
    // to 2, within 1.5 to 2.3. Under ordinary gravity a sled with friction 1 stops after 16 / (2 *
    // 9.8), about 0.8 m, while one without friction keeps going.
    const Case cases[] = {{"dead and grippy", 1.f, 0.f, 0.f, 0.3f, 0.f, 1.5f},
                          {"bouncy and slippery", 0.f, 1.f, 1.5f, 2.3f, 7.f, 100.f}};
    float x = 0;
    for (const Case& c : cases) {
        PhysicMaterial m;
        m.friction = c.friction;
        m.bounciness = c.bounciness;
        // Both sides of each contact carry the same material, so multiplying keeps the values at
        // the ends: 1 * 1 = 1 and 0 * 0 = 0.
        m.frictionCombine = m.bounceCombine = PhysicMaterial::Combine::Multiply;
        Node* floor = Box("floor", {x, -0.5f, 0}, {6, 1, 60});
        floor->GetComponent<BoxCollider>()->SetMaterial(m);

        Node* ballNode = engine.CreateNode("ball");
        ballNode->transform().SetPosition({x, 2.5f, -20});
        ballNode->AddComponent<SphereCollider>()->SetMaterial(m);
        auto* ball = ballNode->AddComponent<Rigidbody>();
        Node* sled = Box("sled", {x + 2, 0.25f, 0}, {0.5f, 0.5f, 0.5f});
        sled->GetComponent<BoxCollider>()->SetMaterial(m);
        auto* sledBody = sled->AddComponent<Rigidbody>();
        // Without this, friction at the lower face could tip the sled over, and the distance would
        // no longer measure sliding.
        sledBody->SetConstraints(RigidbodyConstraints::FreezeRotation);
        // Lets the sled settle on the floor before it is pushed, so friction acts from the start
        // of the slide.
        Steps(5);
        sledBody->SetVelocity({0, 0, 4});

        float peak = 0;
        bool bounced = false;
        for (int i = 0; i < 150; ++i) {
            Steps(1);
            // The peak counts only after the ball has moved upward, or the height it was dropped
            // from would win. A dead ball may never get this far, which leaves the peak at 0,
            // inside its range.
            if (ball->velocity().y > 0.5f) bounced = true;
            if (bounced) peak = std::max(peak, ballNode->transform().position().y - 0.5f);
        }
        EXPECT_GE(peak, c.minHeight) << c.what;
        EXPECT_LE(peak, c.maxHeight) << c.what;
        // The sled starts at z 0, so its position is the distance slid.
        float slid = sled->transform().position().z;
        EXPECT_GE(slid, c.minSlide) << c.what;
        EXPECT_LE(slid, c.maxSlide) << c.what;
        // The floors are 6 wide, so 20 m between cases keeps one case's bodies off the next one's
        // floor.
        x += 20;
    }
}

}  // namespace

// A collider moved within its body (a racer leaning) is refitted in place: what it touched must be
// found again where it is now, not where it was, whether it was lifted clear or slid along.
TEST_F(Contacts, AColliderMovedWithinItsBodyTouchesFromWhereItIsNow) {
    auto mesh = std::make_shared<PhysicsMesh>();
    mesh->vertices = {{-10, 0, -10}, {10, 0, -10}, {-10, 0, 10}, {10, 0, 10}};
    mesh->indices = {0, 2, 1, 1, 2, 3};
    struct Case {
        const char* what;
        bool meshGround, capsule;
        Vec3 to;  // the foot's new place in its body
    };
    const Case cases[] = {
        {"box on a box, lifted 3 cm", false, false, {0, 0.53f, 0}},
        {"box on a box, lifted clear", false, false, {0, 0.8f, 0}},
        {"box on a box, slid", false, false, {0.4f, 0.5f, 0}},
        {"capsule on a box, lifted 3 cm", false, true, {0, 0.53f, 0}},
        {"capsule on a box, slid", false, true, {0.4f, 0.5f, 0}},
        {"box on a mesh, lifted 3 cm", true, false, {0, 0.53f, 0}},
        {"capsule on a mesh, lifted 3 cm", true, true, {0, 0.53f, 0}},
        {"capsule on a mesh, slid", true, true, {0.4f, 0.5f, 0}},
    };
    float x = 0.f;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Node* ground = engine.CreateNode("ground");
        if (c.meshGround) {
            ground->transform().SetPosition({x, 0, 0});
            ground->AddComponent<MeshCollider>()->SetMesh(mesh);
        } else {
            ground->transform().SetPosition({x, -0.5f, 0});
            ground->AddComponent<BoxCollider>()->SetSize({20, 1, 20});
        }
        Node* root = engine.CreateNode("rig");
        root->transform().SetPosition({x, 0, 0});
        auto* body = root->AddComponent<Rigidbody>();
        // Nothing pulls the rig down, so a lifted foot stays lifted and cannot fall back into
        // contact before the check.
        body->SetUseGravity(false);
        Node* foot = root->CreateChild("foot");
        foot->transform().SetLocalPosition({0, 0.5f, 0});  // resting on the ground
        if (c.capsule) {
            auto* cap = foot->AddComponent<CapsuleCollider>();
            // The half height is 0.5 with the round ends included, so the capsule's tip meets the
            // ground at y 0 just as the box's face does.
            cap->SetRadius(0.3f);
            cap->SetHeight(1.f);
        } else {
            foot->AddComponent<BoxCollider>()->SetSize(Vec3(1));
        }
        // Keeps a second collider on the body, its lower face at y 2 and clear of the ground, so
        // the foot is moved as one part of a compound.
        root->CreateChild("mast")->AddComponent<BoxCollider>()->SetCenter({0, 2.5f, 0});
        auto* rec = root->AddComponent<Recorder>();
        Steps(3);
        ASSERT_EQ(rec->Count("enter ground"), 1);

        foot->transform().SetLocalPosition(c.to);
        // Drops the enter and stays of the settling steps, so the log holds what the single step
        // after the move reports.
        rec->log.clear();
        rec->stays.clear();
        Steps(1);
        // A gap of 3 cm already has to end the contact in one step; the slid foot is still at
        // height 0.5 and has to keep it.
        if (c.to.y > 0.5f) {
            EXPECT_EQ(rec->log, std::vector<std::string>{"exit ground"});
        } else {
            ASSERT_EQ(rec->log, std::vector<std::string>{"stay ground"});
            // The foot reaches at most 0.5 to either side of its centre. After a slide of 0.4 a
            // point kept from the old left edge, at x - 0.5, would be 0.9 from the new centre and
            // fail.
            for (const ContactPoint& p : rec->stays[0].contacts)
                EXPECT_NEAR(p.point.x, x + c.to.x, 0.51f) << "a point left where the foot was";
        }
        // The rigs stay in the engine until the test ends, so each is switched off to keep it out
        // of the later cases.
        root->SetActive(false);
        ground->SetActive(false);
        x += 30.f;
    }
}
