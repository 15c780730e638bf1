// Rays, line, sphere and box casts, and overlaps: masks, triggers, starts inside colliders, limits.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "engine/physics/capsule_collider.h"
#include "engine/physics/mesh_collider.h"
#include "engine/physics/physics_fixture.h"
#include "engine/physics/sphere_collider.h"

using namespace engine;

namespace {

constexpr int kDefault = 0, kWalker = 14, kObstacle = 18;
// Layer 0 gives the lowest bit, so kDefault is a layer like the others and not an empty mask.
// Results combine with & and ~, as in kDefaultQueryMask & ~Bit(kDefault).
constexpr LayerMask Bit(int layer) {
    return LayerMask(1) << layer;
}

// Along +z from the origin at height 1: a box the ray starts in, then a box on Default at z 5, a
// trigger on Walker at z 10, an obstacle at z 15 and a query-ignored box at z 2. A road lies under
// all of it.
class Casts : public testsupport::PhysicsTest {
protected:
    Node* self = nullptr;
    Node* near = nullptr;
    Node* trigger = nullptr;
    Node* obstacle = nullptr;
    Node* hidden = nullptr;

    // The sizes are whole edges, so each near face lies half an edge before the centre: the box at
    // z 5 is met at 4.5, the trigger at 9.5 and the obstacle at 14.5. The distances expected in
    // the tests rest on these numbers, so moving a box here means working them out again.
    void SetUp() override {
        Road();
        self = Box("self", {0, 1, 0}, Vec3(1.f), kDefault);
        near = Box("near", {0, 1, 5}, Vec3(1.f), kDefault);
        trigger = Box("trigger", {0, 1, 10}, Vec3(1.f), kWalker);
        trigger->GetComponent<BoxCollider>()->SetTrigger(true);
        obstacle = Box("obstacle", {0, 1, 15}, Vec3(1.f), kObstacle);
        // This box stands in front of 'near', so a query that failed to leave its layer out would
        // stop at 2 - 0.2 = 1.8 and be noticed.
        hidden = Box("hidden", {0, 1, 2}, Vec3(0.4f), kQueryIgnoredLayer);
    }
};

TEST_F(Casts, RaysAndLines) {
    struct Case {
        const char* what;
        LayerMask mask;
        QueryTriggers triggers;
        float maxDistance;
        const char* expected;  // node name, or nullptr for no hit
        float distance;
    };
    // Unlike kDefaultQueryMask, this mask holds the query-ignored layer as well, which is why its
    // row finds 'hidden' before 'near'.
    const LayerMask all = kAllLayers;
    const Case cases[] = {
        {"starting inside 'self' leaves it out", kDefaultQueryMask, QueryTriggers::Default, kInfinity, "near",
         4.5f},
        {"masks leave layers out", kDefaultQueryMask & ~Bit(kDefault), QueryTriggers::Default, kInfinity,
         "trigger", 9.5f},
        {"triggers can be left out", kDefaultQueryMask & ~Bit(kDefault), QueryTriggers::Ignore, kInfinity,
         "obstacle", 14.5f},
        {"explicit include", Bit(kWalker), QueryTriggers::Include, kInfinity, "trigger", 9.5f},
        {"only the road: nothing ahead", Bit(testsupport::kRoad), QueryTriggers::Default, kInfinity, nullptr,
         0},
        {"too short", kDefaultQueryMask, QueryTriggers::Default, 3.f, nullptr, 0},
        {"the ignored layer when asked for", all, QueryTriggers::Default, kInfinity, "hidden", 1.8f},
        {"empty mask", 0, QueryTriggers::Default, kInfinity, nullptr, 0},
    };
    for (const Case& c : cases) {
        auto hit = world.Raycast({0, 1, 0}, {0, 0, 1}, c.maxDistance, c.mask, c.triggers);
        if (!c.expected) {
            // The streamed text is evaluated only when the expectation fails, so hit is not
            // dereferenced while it is empty.
            EXPECT_FALSE(hit) << c.what << ": hit " << hit->node->name();
            continue;
        }
        ASSERT_TRUE(hit) << c.what;
        EXPECT_EQ(hit->node->name(), c.expected) << c.what;
        EXPECT_NEAR(hit->distance, c.distance, 1e-3f) << c.what;
        // The ray starts at z 0 and runs along +z by a unit direction, so the point's z equals the
        // distance. The normal faces back at the ray.
        EXPECT_NEAR(hit->point.z, c.distance, 1e-3f) << c.what;
        EXPECT_NEAR(hit->normal.z, -1.f, 1e-3f) << c.what;
        // The same answer is checked as a line: one ending 0.1 past the surface must meet the same
        // collider, and one ending 0.1 short of it must meet nothing. For 'near' the ends are z
        // 4.6 and 4.4.
        auto line = world.Linecast({0, 1, 0}, {0, 1, c.distance + 0.1f}, c.mask, c.triggers);
        ASSERT_TRUE(line) << c.what;
        EXPECT_EQ(line->collider, hit->collider) << c.what;
        EXPECT_FALSE(world.Linecast({0, 1, 0}, {0, 1, c.distance - 0.1f}, c.mask, c.triggers)) << c.what;
    }
}

TEST_F(Casts, WorldSettingDecidesForDefaultTriggers) {
    // QueryTriggers::Default follows this setting, while an explicit Include overrides it. The
    // rays start at z 6, past 'near', so the trigger at z 10 is the first thing ahead and the
    // obstacle behind it is met only when triggers are left out.
    world.SetQueriesHitTriggers(false);
    auto hit = world.Raycast({0, 1, 6}, {0, 0, 1});
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->node, obstacle);
    auto included = world.Raycast({0, 1, 6}, {0, 0, 1}, kInfinity, kDefaultQueryMask, QueryTriggers::Include);
    ASSERT_TRUE(included);
    EXPECT_EQ(included->node, trigger);
}

TEST_F(Casts, SphereAndBoxCastsLeaveOutWhatTheyStartIn) {
    struct Case {
        const char* what;
        bool box;
        Vec3 half;  // box half sizes, or (radius, -, -)
        Quat rot;
        Vec3 origin;
        const char* expected;
        float distance;
    };
    const Quat turned = math::Euler(0, 90, 0);
    // A cast's distance is how far its centre travels, so the shape's own reach comes off the
    // ray's 4.5: the sphere gives 4.5 - 0.25 = 4.25 and the box 4.5 - 0.2 = 4.3. The thin box
    // spans x 1.1 to 1.3 and passes the obstacle, whose side is at 0.5. Turned by 90 degrees it
    // spans x 0.2 to 2.2 and stops at 14.5 - 0.1 - 6 = 8.4.
    const Case cases[] = {
        {"sphere from inside 'self'", false, {0.25f, 0, 0}, Quat(1, 0, 0, 0), {0, 1, 0}, "near", 4.25f},
        {"box from inside 'self' and the road",
         true,
         {0.2f, 2.f, 0.2f},
         Quat(1, 0, 0, 0),
         {0, 1, 0},
         "near",
         4.3f},
        {"thin box passes beside the box",
         true,
         {0.1f, 0.1f, 1.f},
         Quat(1, 0, 0, 0),
         {1.2f, 1, 6},
         nullptr,
         0},
        {"turned, the same box reaches it", true, {0.1f, 0.1f, 1.f}, turned, {1.2f, 1, 6}, "obstacle", 8.4f},
    };
    for (const Case& c : cases) {
        // Both kinds of cast share the table. A sphere reads only half.x, as its radius, and takes
        // no rotation. Triggers are ignored, or the one at z 10 would come before the obstacle.
        std::optional<RaycastHit> hit = c.box ? world.BoxCast(c.origin, c.half, {0, 0, 1}, c.rot, 20.f,
                                                              kDefaultQueryMask, QueryTriggers::Ignore)
                                              : world.SphereCast(c.origin, c.half.x, {0, 0, 1}, 20.f,
                                                                 kDefaultQueryMask, QueryTriggers::Ignore);
        if (!c.expected) {
            EXPECT_FALSE(hit) << c.what << ": hit " << hit->node->name();
            continue;
        }
        ASSERT_TRUE(hit) << c.what;
        EXPECT_EQ(hit->node->name(), c.expected) << c.what;
        EXPECT_NEAR(hit->distance, c.distance, 0.02f) << c.what;
    }
}

TEST_F(Casts, BoxCastReportsTriggersUnlessTold) {
    // The start at z 6 keeps the cast box clear of 'near', which ends at z 5.5, so what is tested
    // is the choice between the trigger and the obstacle behind it.
    auto hit = world.BoxCast({0, 1, 6}, Vec3(0.3f), {0, 0, 1});
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->node, trigger);
    auto solid = world.BoxCast({0, 1, 6}, Vec3(0.3f), {0, 0, 1}, Quat(1, 0, 0, 0), kInfinity,
                               kDefaultQueryMask, QueryTriggers::Ignore);
    ASSERT_TRUE(solid);
    EXPECT_EQ(solid->node, obstacle);
}

TEST_F(Casts, OverlapsWithLimitsAndTriggers) {
    for (int i = 0; i < 4; ++i)
        Box("row", {3, 3, float(i)}, Vec3(0.5f), kObstacle);
    struct Case {
        const char* what;
        Vec3 center;
        float radius;
        QueryTriggers triggers;
        size_t limit;
        size_t count;
    };
    // The row's centres lie at z 0 to 3 and the sphere's at 1.5, so the farthest is 1.5 away and
    // well within the radius of 2. A limit of zero means no results at all; SIZE_MAX is what
    // leaves the count open.
    const Case cases[] = {
        {"all four in reach", {3, 3, 1.5f}, 2.f, QueryTriggers::Default, SIZE_MAX, 4},
        {"limit of one", {3, 3, 1.5f}, 2.f, QueryTriggers::Default, 1, 1},
        {"limit of zero", {3, 3, 1.5f}, 2.f, QueryTriggers::Default, 0, 0},
        {"a trigger is seen", {0, 1, 10}, 0.2f, QueryTriggers::Default, SIZE_MAX, 1},
        {"unless left out", {0, 1, 10}, 0.2f, QueryTriggers::Ignore, SIZE_MAX, 0},
        {"empty space", {-5, 3, 30}, 0.5f, QueryTriggers::Default, SIZE_MAX, 0},
    };
    for (const Case& c : cases) {
        auto found = world.OverlapSphere(c.center, c.radius, kDefaultQueryMask, c.triggers, c.limit);
        EXPECT_EQ(found.size(), c.count) << c.what;
    }
    // The boxes at z 1 and 2 are nearer to the centre than the one at z 0, 0.5 against 1.5.
    // Getting the one at z 0 shows that the limit cuts a list kept in order of adding, not of
    // distance.
    auto first = world.OverlapSphere({3, 3, 1.5f}, 2.f, Bit(kObstacle), QueryTriggers::Default, 1);
    ASSERT_EQ(first.size(), 1u);
    EXPECT_EQ(first[0]->node()->transform().position().z, 0.f) << "the earliest added comes first";

    // A box turned 45 degrees about y reaches the diagonal that its unturned self does not.
    Box("corner", {5, 1, 5}, Vec3(0.2f), kObstacle);
    // The corner box spans 4.9 to 5.1 on x and z. Turned, the long half size of 1.2 reaches 4.2 +
    // 1.2 * 0.707 = 5.05 on both axes. Unturned, the query box ends at x 4.3 and never gets there.
    EXPECT_TRUE(
        world.OverlapBox({4.2f, 1, 4.2f}, {0.1f, 0.1f, 1.2f}, math::Euler(0, 45, 0), Bit(kObstacle)).size() ==
        1);
    EXPECT_TRUE(
        world.OverlapBox({4.2f, 1, 4.2f}, {0.1f, 0.1f, 1.2f}, Quat(1, 0, 0, 0), Bit(kObstacle)).empty());
}

TEST_F(Casts, BadArgumentsAnswerNothingWithALogLine) {
    // The capture must exist before the first query, since the count at the end covers all of
    // them.
    LogCapture log;
    const float nan = std::nanf("");
    EXPECT_FALSE(world.Raycast({0, 1, 0}, {0, 0, 0}));
    EXPECT_FALSE(world.Raycast({nan, 1, 0}, {0, 0, 1}));
    EXPECT_FALSE(world.Raycast({0, 1, 0}, {0, 0, 1}, -1.f));
    EXPECT_FALSE(world.SphereCast({0, 1, 0}, -1.f, {0, 0, 1}));
    EXPECT_FALSE(world.BoxCast({0, 1, 0}, {0, 1, 1}, {0, 0, 1}));
    EXPECT_FALSE(world.BoxCast({0, 1, 0}, {1, 1, 1}, {0, 0, 1}, Quat(0, 0, 0, 0)));
    EXPECT_TRUE(world.OverlapSphere({0, 1, 0}, nan).empty());
    EXPECT_TRUE(world.OverlapBox({0, 1, 0}, {-1, 1, 1}).empty());
    // The eight calls cover a zero direction, a NaN origin, a negative length, a negative radius,
    // a zero half size, a zero rotation, a NaN radius and a negative half size. The exact count
    // means one warning for each: a silent refusal fails the test, and so does a second line for
    // the same call. A call added above must raise this number.
    EXPECT_EQ(log.Count(LogLevel::Warning), 8u);
}

TEST_F(Casts, LongRaysStayPrecise) {
    // Floats near 9000 are about 0.001 apart, as coarse as the tolerance below, so the hit point
    // must not pick up further rounding over the length of the ray. The start is outside 'self'
    // here, so 'self' counts as a hit, at its face at z -0.5.
    auto hit = world.Raycast({0, 1, -9000}, {0, 0, 1});
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->node, self);
    EXPECT_NEAR(hit->point.z, -0.5f, 1e-3f);
    EXPECT_NEAR(hit->distance, 8999.5f, 1e-3f);
}

TEST_F(Casts, HitOfABodysChildNamesTheBody) {
    Node* racer = engine.CreateNode("racer");
    racer->transform().SetPosition({-4, 0, 5});
    auto* rb = racer->AddComponent<Rigidbody>();
    rb->SetKinematic(true);
    Node* body = racer->CreateChild("body");
    body->SetLayer(testsupport::kMotor);
    body->transform().SetLocalPosition({0, 1, 0});
    body->AddComponent<BoxCollider>();
    // The mask holds only the child's layer. The racer node was not put on it, so finding the hit
    // at all shows that the collider's own node decides the layer.
    auto hit = world.Raycast({-4, 1, 0}, {0, 0, 1}, 20.f, Bit(testsupport::kMotor));
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->collider, body->GetComponent<BoxCollider>());
    EXPECT_EQ(hit->rigidbody, rb);
    // One hit names two nodes' worth of facts: the collider and layer come from the child that was
    // struck, while node and rigidbody come from the body above it. Code that wants the struck
    // part itself must go through hit->collider.
    EXPECT_EQ(hit->node, racer);
    EXPECT_EQ(hit->layer, testsupport::kMotor);
}

// A racer casts from inside itself: its nose, ahead of the box it starts in, is its own and not a
// hit when the cast leaves its body out; what lies beyond it still is.
TEST_F(Casts, ABoxCastLeavesOutTheBodyItIsToldToIgnore) {
    Node* racer = engine.CreateNode("racer");
    racer->transform().SetPosition({-4, 0, 0});
    auto* rb = racer->AddComponent<Rigidbody>();
    rb->SetKinematic(true);
    Node* seat = racer->CreateChild("seat");
    seat->transform().SetLocalPosition({0, 1, 0});
    seat->AddComponent<BoxCollider>();
    Node* nose = racer->CreateChild("nose");
    nose->transform().SetLocalPosition({0, 1, 2});
    nose->AddComponent<BoxCollider>()->SetSize(Vec3(0.5f));
    Box("ahead", {-4, 1, 6}, Vec3(1.f), kDefault);
    // Without a body to ignore, only the collider the cast starts in is left out, here the seat.
    // The nose belongs to the same body but lies clear of the start, so it is reported.
    auto own = world.BoxCast({-4, 1, 0}, Vec3(0.3f), {0, 0, 1}, Quat(1, 0, 0, 0), 20.f);
    ASSERT_TRUE(own);
    EXPECT_EQ(own->collider, nose->GetComponent<BoxCollider>()) << "its own nose, without being told";
    auto told = world.BoxCast({-4, 1, 0}, Vec3(0.3f), {0, 0, 1}, Quat(1, 0, 0, 0), 20.f, kDefaultQueryMask,
                              QueryTriggers::Default, rb);
    ASSERT_TRUE(told);
    EXPECT_EQ(told->node->name(), "ahead");
    // The near face of 'ahead' is at 6 - 0.5 = 5.5, and the cast's half size of 0.3 comes off
    // that.
    EXPECT_NEAR(told->distance, 5.2f, 1e-3f);
}

TEST_F(Casts, EveryShapeAnswersAtItsSurface) {
    Node* s = engine.CreateNode("sphere");
    s->transform().SetPosition({10, 0, 0});
    s->AddComponent<SphereCollider>()->SetRadius(1.f);
    Node* c = engine.CreateNode("capsule");
    c->transform().SetPosition({20, 0, 0});
    auto* cap = c->AddComponent<CapsuleCollider>();
    cap->SetRadius(0.5f);
    // The height counts the round ends too: 3 in all puts the top at 1.5, not at 1.5 plus the
    // radius. The lying capsule likewise reaches 4 / 2 = 2 to each side along x.
    cap->SetHeight(3.f);
    Node* lying = engine.CreateNode("lying capsule");
    lying->transform().SetPosition({30, 0, 0});
    auto* cap2 = lying->AddComponent<CapsuleCollider>();
    cap2->SetHeight(4.f);
    cap2->SetDirection(CapsuleCollider::Axis::X);
    Node* scaled = engine.CreateNode("scaled box");
    scaled->transform().SetPosition({40, 0, 0});
    scaled->transform().SetLocalScale({1, 2, 1});
    // The centre offset is scaled along with the box: 0.5 * 2 puts the middle at y 1, and the half
    // height of 0.5 * 2 = 1 puts the top at y 2. That is why the ray across goes at height 1 for
    // this shape.
    scaled->AddComponent<BoxCollider>()->SetCenter({0, 0.5f, 0});
    Node* m = engine.CreateNode("mesh");
    m->transform().SetPosition({50, 0, 0});
    auto mesh = std::make_shared<PhysicsMesh>();
    mesh->vertices = {{-1, 0.7f, -1}, {1, 0.7f, -1}, {1, 0.7f, 1}, {-1, 0.7f, 1}};
    // By the right-hand rule these triangles face down, yet the ray that comes from above must hit
    // them, so the test also covers a sheet struck from behind.
    mesh->indices = {0, 1, 2, 0, 2, 3};
    m->AddComponent<MeshCollider>()->SetMesh(mesh);
    struct Case {
        const char* name;
        float x, top, side, middle;  // top: height of the top; side: half width along x at the middle height
    };
    for (Case k : {Case{"sphere", 10, 1.f, 1.f, 0},
                   {"capsule", 20, 1.5f, 0.5f, 0},
                   {"lying capsule", 30, 0.5f, 2.f, 0},
                   {"scaled box", 40, 2.f, 0.5f, 1},
                   {"mesh", 50, 0.7f, -1, 0}}) {
        auto down = world.Raycast({k.x, 5, 0}, {0, -1, 0}, 10.f, Bit(0));
        ASSERT_TRUE(down) << k.name;
        EXPECT_NEAR(down->point.y, k.top, 2e-3f) << k.name;
        // A negative side marks a shape with no side to hit: the mesh is a flat sheet, and a level
        // ray at y 0 would pass beneath it.
        if (k.side < 0) continue;
        auto across = world.Raycast({k.x - 5, k.middle, 0}, {1, 0, 0}, 10.f, Bit(0));
        ASSERT_TRUE(across) << k.name;
        EXPECT_NEAR(across->point.x, k.x - k.side, 2e-3f) << k.name;
    }
}

}  // namespace

namespace {

// Queries in a row share what the world knows of the scene: each change made between two of them
// must be seen by the second, however it was made. Each case has a lane of its own, far from the
// others: a box 4.5 ahead of the ray's start and an obstacle 14.5 ahead.
TEST_F(Casts, EachQuerySeesWhatChangedSinceTheLastOne) {
    // The changes get all they need through this struct, since the captureless lambdas in the
    // table cannot reach the fixture. Make adds the lane's x, so places are given relative to the
    // ray's start.
    struct Lane {
        Engine* e;
        float x;
        Node* near;
        Node* Make(const char* name, const Vec3& at) {
            return testsupport::Box(*e, name, {x + at.x, at.y, at.z}, Vec3(1.f));
        }
    };
    struct Case {
        const char* what;
        std::function<void(Lane&)> change;
        const char* expected;
        float distance;
    };
    const Case cases[] = {
        {"the box moved aside",
         [](Lane& l) {
             l.near->transform().SetPosition({l.x + 3, 1, 5});
         },
         "far", 14.5f},
        {"the box moved along",
         [](Lane& l) {
             l.near->transform().SetPosition({l.x, 1, 7});
         },
         "box", 6.5f},
        {"its parent moved",
         [](Lane& l) {
             // The box keeps its place when it is taken under the parent, then follows it by 3:
             // 4.5 + 3 = 7.5. The box's own transform is not touched by the last step, so the
             // change has to be noticed through the parent.
             Node* parent = l.e->CreateNode("parent");
             l.near->SetParent(parent, true);
             parent->transform().SetPosition({0, 0, 3});
         },
         "box", 7.5f},
        {"put on the ignored layer", [](Lane& l) { l.near->SetLayer(kQueryIgnoredLayer); }, "far", 14.5f},
        {"made a trigger", [](Lane& l) { l.near->GetComponent<BoxCollider>()->SetTrigger(true); }, "far",
         14.5f},
        {"switched off", [](Lane& l) { l.near->GetComponent<BoxCollider>()->SetEnabled(false); }, "far",
         14.5f},
        {"its node deactivated", [](Lane& l) { l.near->SetActive(false); }, "far", 14.5f},
        {"its shape moved off centre",
         [](Lane& l) {
             // Here the node stays where it is and only the shape moves. Watching transforms alone
             // would miss it, and the ray would still stop at the old place.
             l.near->GetComponent<BoxCollider>()->SetCenter({3, 0, 0});
         },
         "far", 14.5f},
        {"made longer",
         [](Lane& l) {
             // The longer box grows both ways about its centre, so the near face moves from 4.5 to
             // 5 - 1.5 = 3.5.
             l.near->GetComponent<BoxCollider>()->SetSize({1, 1, 3});
         },
         "box", 3.5f},
        {"a box added in front",
         [](Lane& l) {
             l.Make("new", {0, 1, 3});
         },
         "new", 2.5f},
        {"a body put on its parent, then the body's node moved",
         [](Lane& l) {
             Node* parent = l.e->CreateNode("carrier");
             l.near->SetParent(parent, true);
             // The body arrives after the collider already exists below it, so the collider has to
             // be taken over by the body. The hit then names 'carrier' instead of 'box', and
             // moving that node by 2 carries the box to 4.5 + 2 = 6.5.
             parent->AddComponent<Rigidbody>()->SetKinematic(true);
             parent->transform().SetPosition({0, 0, 2});
         },
         "carrier", 6.5f},
    };
    float x = 50.f;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Lane lane{&engine, x, nullptr};
        x += 50.f;
        lane.near = lane.Make("box", {0, 1, 5});
        lane.Make("far", {0, 1, 15});
        const Vec3 from(lane.x, 1, 0), along(0, 0, 1);
        // This first query is part of the test: it makes the world take in the scene as it stands,
        // so that the change afterwards has something out of date to correct. Triggers are
        // ignored, which lets the ray pass the box once it is made a trigger.
        auto before = world.Raycast(from, along, 30.f, kDefaultQueryMask, QueryTriggers::Ignore);
        ASSERT_TRUE(before);
        EXPECT_EQ(before->node, lane.near);
        c.change(lane);
        auto after = world.Raycast(from, along, 30.f, kDefaultQueryMask, QueryTriggers::Ignore);
        ASSERT_TRUE(after);
        EXPECT_EQ(after->node->name(), c.expected);
        EXPECT_NEAR(after->distance, c.distance, 1e-3f);
        // A box cast from the same start agrees on what comes first.
        auto box = world.BoxCast(from, Vec3(0.1f), along, Quat(1, 0, 0, 0), 30.f, kDefaultQueryMask,
                                 QueryTriggers::Ignore);
        ASSERT_TRUE(box);
        // Only the name is compared, because the box's half size of 0.1 makes its distance that
        // much shorter than the ray's.
        EXPECT_EQ(box->node->name(), c.expected);
    }
}

// A box cast meets a body's box where the two would first overlap: an overlap query just short of
// the hit finds nothing, one just past it finds the body. Grazing a turned racer by a corner is where
// a sweep by steps came up late or missed it; each case has its own lane, the cast runs 12 from z 0.
TEST_F(Casts, ABoxCastMeetsABoxWhereTheyFirstOverlap) {
    struct Case {
        const char* what;
        Vec3 half;
        Quat rot;
        Vec3 along;
        Vec3 at;  // the box met, from the cast's start
        Vec3 size;
        Vec3 euler;
    };
    const Quat straight(1, 0, 0, 0);
    const Vec3 ahead(0, 0, 1), aside(1, 0, 0);
    // The grazing cases overlap by very little. In the second, the target's half sizes of 0.3 and
    // 0.9 turned by 5 degrees reach 0.3 * cos 5 + 0.9 * sin 5 = 0.377 to the side. With the cast's
    // 0.5 that makes 0.877 against an offset of 0.866, an overlap of about 1 cm. Unturned it would
    // be 0.8, a clean miss.
    const Case cases[] = {
        {"face on", {0.5f, 1, 0.8f}, straight, ahead, {0, 0, 6}, {0.6f, 0.8f, 1.8f}, {0, 0, 0}},
        {"a turned racer grazed by the corner",
         {0.5f, 10, 0.8f},
         straight,
         ahead,
         {0.866f, 0, 6},
         {0.6f, 0.8f, 1.8f},
         {0, 5, 0}},
        {"a racer leaning and turned",
         {0.5f, 10, 0.8f},
         straight,
         ahead,
         {0.87f, 0, 6},
         {0.6f, 0.8f, 1.8f},
         {0, 4, 12}},
        {"edge on edge",
         {0.3f, 0.3f, 0.3f},
         math::Euler(0, 0, 45),
         ahead,
         {0.5f, 0.1f, 5},
         {0.5f, 0.5f, 0.5f},
         {0, 45, 0}},
        {"a wall turned a little, met aside",
         {0.5f, 10, 0.8f},
         straight,
         aside,
         {6, 0, 0},
         {0.4f, 2, 30},
         {0, 3, 0}},
        {"the cast turned",
         {0.5f, 0.5f, 1.5f},
         math::Euler(0, 30, 0),
         ahead,
         {0.9f, 0, 5},
         {1, 1, 1},
         {0, 0, 0}},
    };
    float x = 40.f;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Vec3 from(x, 1, 0);
        x += 40.f;
        Box("target", from + c.at, c.size, 0, math::Euler(c.euler.x, c.euler.y, c.euler.z))
            ->AddComponent<Rigidbody>()
            ->SetKinematic(true);
        auto hit =
            world.BoxCast(from, c.half, c.along, c.rot, 12.f, kDefaultQueryMask, QueryTriggers::Ignore);
        ASSERT_TRUE(hit);
        EXPECT_EQ(hit->node->name(), "target");
        // The overlap query uses the cast's own half sizes, rotation, mask and trigger choice,
        // moved d along the way. Were any of them to differ, the two answers would no longer be
        // about the same box.
        auto found = [&](float d) {
            return !world
                        .OverlapBox(from + c.along * d, c.half, c.rot, kDefaultQueryMask,
                                    QueryTriggers::Ignore)
                        .empty();
        };
        // No distance is listed in the table; the two overlap queries bracket the hit instead.
        // Nothing 5 mm before it and something 5 mm after it pin the first contact to within a
        // centimetre.
        EXPECT_FALSE(found(hit->distance - 0.005f)) << "at " << hit->distance;
        EXPECT_TRUE(found(hit->distance + 0.005f)) << "at " << hit->distance;
    }
}

// A cast that finds nothing it could reach answers at once; what only the cast's extent, turn or far
// end reaches must still be found. Each case has its own lane; the cast runs 10 along +z from z 0.
TEST_F(Casts, CastsFindWhatOnlyTheirSweepReaches) {
    struct Case {
        const char* what;
        bool sphere;
        Vec3 half;  // box half sizes, or (radius, -, -)
        Quat rot;
        std::function<void(Engine&, float)> build;
        const char* expected;
        float distance;
        QueryTriggers triggers = QueryTriggers::Ignore;
    };
    const Quat straight(1, 0, 0, 0), turned = math::Euler(0, 90, 0);
    // The returned function runs only in the loop below, after this call has ended, so dx and z
    // are captured by value. The inner x is the lane's and is passed in later.
    auto target = [](float dx, float z) {
        return [dx, z](Engine& e, float x) { testsupport::Box(e, "target", {x + dx, 1, z}, Vec3(1.f)); };
    };
    // Both forms put a box around the cast's start. With ahead set, the same body gets a second
    // box at z 6, which must be found at 6 - 0.5 - 0.1 = 5.4 although the cast starts in the
    // first.
    auto carrier = [](bool ahead) {
        return [ahead](Engine& e, float x) {
            Node* n = e.CreateNode("carrier");
            n->transform().SetPosition({x, 0, 0});
            n->AddComponent<Rigidbody>()->SetKinematic(true);
            Node* under = n->CreateChild("under");
            under->transform().SetLocalPosition({0, 1, 0});
            under->AddComponent<BoxCollider>();
            if (!ahead) return;
            Node* part = n->CreateChild("ahead");
            part->transform().SetLocalPosition({0, 1, 6});
            part->AddComponent<BoxCollider>();
        };
    };
    // Across, the cast's 2 and the target's 0.5 make 2.5, which reaches an offset of 2.3 but not
    // 2.8. The sphere meets the target's edge, 1.8 to the side, when its centre is sqrt(4 - 3.24)
    // = 0.87 short of it: 5.5 - 0.87 = 4.63. At the far end, 10.55 - 0.6 = 9.95 is within the
    // reach of 10 and 10.75 - 0.6 = 10.15 is not.
    const Case cases[] = {
        {"reached by the box's width", false, {2.f, 0.1f, 0.1f}, straight, target(2.3f, 6), "target", 5.4f},
        {"beside the box's width", false, {2.f, 0.1f, 0.1f}, straight, target(2.8f, 6), nullptr, 0},
        {"reached once the box is turned", false, {0.1f, 0.1f, 2.f}, turned, target(2.3f, 6), "target", 5.4f},
        {"reached by the sphere's radius", true, {2.f, 0, 0}, straight, target(2.3f, 6), "target", 4.63f},
        {"at the end of the reach", false, Vec3(0.1f), straight, target(0, 10.55f), "target", 9.95f},
        {"just past the reach", false, Vec3(0.1f), straight, target(0, 10.75f), nullptr, 0},
        {"the far part of a body it starts in", false, Vec3(0.1f), straight, carrier(true), "carrier", 5.4f},
        {"a body it starts wholly in", false, Vec3(0.1f), straight, carrier(false), nullptr, 0},
        // A racer in the box it steers by: its body crosses the start box, so none of it is a hit.
        {"a body crossing the box at its start", false, Vec3(0.5f), straight,
         [](Engine& e, float x) {
             Node* n = e.CreateNode("racer");
             n->transform().SetPosition({x, 1, 0});
             n->AddComponent<Rigidbody>()->SetKinematic(true);
             // Turned, this box reaches about 0.92 ahead of its centre, past the start box's face
             // at 0.5. The part sticking out must not be reported, as it is the same collider.
             n->AddComponent<BoxCollider>()->SetSize({0.6f, 0.8f, 1.8f});
             n->transform().SetRotation(math::Euler(0, 5, 0));
         },
         nullptr, 0},
        // Clear of the start box only along the turned box's own face, and met at once ahead.
        {"a turned box beside the box's corner", false, Vec3(0.5f), straight,
         [](Engine& e, float x) {
             // Turned by 45 degrees, the target reaches 0.707 from its centre along x and z, so
             // its upright bounds overlap the start box though the boxes do not. The start box's
             // corner at (0.5, 0.5) meets the slanted face when 0.5 + (0.5 - d) = 0.707, which
             // gives d = 0.293.
             testsupport::Box(e, "target", {x + 1, 1, 1}, Vec3(1.f))
                 ->transform()
                 .SetRotation(math::Euler(0, 45, 0));
         },
         "target", 0.293f},
        {"a trigger ahead, triggers seen", false, Vec3(0.1f), straight,
         [](Engine& e, float x) {
             testsupport::Box(e, "target", {x, 1, 6}, Vec3(1.f))
                 ->GetComponent<BoxCollider>()
                 ->SetTrigger(true);
         },
         "target", 5.4f, QueryTriggers::Include},
    };
    float x = 60.f;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.build(engine, x);
        const Vec3 from(x, 1, 0), along(0, 0, 1);
        auto hit = c.sphere ? world.SphereCast(from, c.half.x, along, 10.f, kDefaultQueryMask, c.triggers)
                            : world.BoxCast(from, c.half, along, c.rot, 10.f, kDefaultQueryMask, c.triggers);
        x += 60.f;
        if (!c.expected) {
            EXPECT_FALSE(hit) << "hit " << hit->node->name();
            continue;
        }
        ASSERT_TRUE(hit);
        EXPECT_EQ(hit->node->name(), c.expected);
        EXPECT_NEAR(hit->distance, c.distance, 0.03f);
    }

    // The same open cast again sees a box put in its way, moved off it and moved back.
    const Vec3 from(x, 1, 0), along(0, 0, 1);
    // By now x has moved on to an unused lane, so this cast finds nothing. Repeating it unchanged
    // after each step shows that an earlier empty answer is not kept once a box arrives or moves.
    EXPECT_FALSE(world.BoxCast(from, Vec3(0.1f), along, straight, 10.f));
    Node* late = testsupport::Box(engine, "late", {x, 1, 6}, Vec3(1.f));
    EXPECT_TRUE(world.BoxCast(from, Vec3(0.1f), along, straight, 10.f));
    late->transform().SetPosition({x + 3, 1, 6});
    EXPECT_FALSE(world.BoxCast(from, Vec3(0.1f), along, straight, 10.f));
    late->transform().SetPosition({x, 1, 9});
    EXPECT_TRUE(world.BoxCast(from, Vec3(0.1f), along, straight, 10.f));
}

}  // namespace

// A box cast starting just off a scenery box's corner, where the sharp boxes overlap by a centimetre
// but the skin rounds the corner away: leaving must find nothing, coming back must still meet it.
TEST_F(Casts, ABoxCastBesideASceneryCornerHitsOnlyWhenMovingIn) {
    struct Case {
        const char* what;
        bool trigger;
    };
    const Case cases[] = {{"scenery", false}, {"trigger", true}};
    float x = 60.f;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Node* post = Box("post", {x, 1, 0}, Vec3(1.f), kDefault);
        post->GetComponent<BoxCollider>()->SetTrigger(c.trigger);
        // The cast's corner 1.5 cm inside the post's vertical edge at (x + 0.5, z 0.5), 2 cm off it
        // diagonally.
        const Vec3 from(x + 0.5f - 0.015f + 0.3f, 1, 0.5f - 0.015f + 0.3f);
        const Vec3 away = math::Normalized(Vec3(1, 0, 1));
        for (const Vec3& dir : {away, Vec3(1, 0, 0), Vec3(0, 0, 1)}) {
            // Triggers are included so that both cases ask the same question. Left out, the
            // trigger post would pass the casts moving away without being looked at, and the cast
            // moving in could not find it.
            auto hit = world.BoxCast(from, Vec3(0.3f), dir, Quat(1, 0, 0, 0), 5.f, kDefaultQueryMask,
                                     QueryTriggers::Include);
            EXPECT_FALSE(hit) << "moving away, hit at " << hit->distance;
        }
        auto hit = world.BoxCast(from, Vec3(0.3f), -away, Quat(1, 0, 0, 0), 5.f, kDefaultQueryMask,
                                 QueryTriggers::Include);
        ASSERT_TRUE(hit) << "moving in";
        EXPECT_EQ(hit->node, post);
        // The start is already at the corner, so moving in must meet the post almost at once. A
        // larger distance would mean that the near edge was passed over.
        EXPECT_LT(hit->distance, 0.05f);
        x += 20.f;
    }
}
