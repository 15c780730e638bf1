// Colliders: world bounds, settings changed at run time, unusable meshes, material resources.
#include <gtest/gtest.h>

#include <unistd.h>
#include <filesystem>
#include <fstream>

#include "engine/physics/capsule_collider.h"
#include "engine/physics/mesh_collider.h"
#include "engine/physics/physics_fixture.h"
#include "engine/physics/sphere_collider.h"
#include "engine/resources/resources.h"

using namespace engine;

namespace {

// Checks colliders mostly through what the world answers: a collider is built or changed, then its
// bounds, a raycast or the resting height of a body shows whether the change arrived. Raycasts
// follow edits directly with no step between, so edits must reach the queries by themselves. Tests
// that need motion run Steps and compare the final height with one worked out from the sizes. The
// material test stands apart: it writes a file of its own and loads it through the Resources
// subsystem.
class Colliders : public testsupport::PhysicsTest {};

TEST_F(Colliders, BoundsInWorldSpace) {
    struct Case {
        const char* what;
        Collider* collider;
        Vec3 center, extents;
    };
    Node* a = engine.CreateNode("a");
    a->transform().SetPositionAndRotation({1, 2, 3}, math::Euler(0, 90, 0));
    auto* box = a->AddComponent<BoxCollider>();
    box->SetSize({1, 2, 4});
    box->SetCenter({0, 0, 1});  // local +z turns to world +x
    Node* b = engine.CreateNode("b");
    // Only x is scaled, yet a sphere stays round: the largest factor, 2, applies on every axis and
    // gives extents of 1 from a radius of 0.5.
    b->transform().SetLocalScale({2, 1, 1});
    auto* ball = b->AddComponent<SphereCollider>();
    Node* c = engine.CreateNode("c");
    auto* cap = c->AddComponent<CapsuleCollider>();
    // The height includes the round ends: 4 along X gives a half length of 2, with 0.5 left as the
    // radius on the other axes.
    cap->SetHeight(4);
    cap->SetDirection(CapsuleCollider::Axis::X);
    Node* d = engine.CreateNode("d");
    d->transform().SetPosition({0, -1, 0});
    auto mesh = std::make_shared<PhysicsMesh>();
    mesh->vertices = {{0, 0, 0}, {2, 0, 0}, {0, 1, 3}};
    mesh->indices = {0, 1, 2};
    auto* tris = d->AddComponent<MeshCollider>();
    tris->SetMesh(mesh);
    // The turned box has half sizes (0.5, 1, 2); the quarter turn swaps x and z to (2, 1, 0.5) and
    // carries the offset to +x, so the centre is (1 + 1, 2, 3). The mesh spans (0, 0, 0) to (2, 1,
    // 3), and its node lowers the centre from y 0.5 to -0.5.
    const Case cases[] = {{"turned box with an offset", box, {2, 2, 3}, {2, 1, 0.5f}},
                          {"sphere takes the largest scale", ball, {0, 0, 0}, {1, 1, 1}},
                          {"lying capsule", cap, {0, 0, 0}, {2, 0.5f, 0.5f}},
                          {"mesh", tris, {1, -0.5f, 1.5f}, {1, 0.5f, 1.5f}}};
    for (const Case& k : cases) {
        Bounds got = k.collider->bounds();
        for (int i = 0; i < 3; ++i) {
            EXPECT_NEAR(got.center[i], k.center[i], 1e-5f) << k.what;
            EXPECT_NEAR(got.extents[i], k.extents[i], 1e-5f) << k.what;
        }
    }
}

TEST_F(Colliders, ChangesAtRunTimeReachTheSimulation) {
    Node* wall = Box("wall", {0, 1, 5}, Vec3(1));
    auto* box = wall->GetComponent<BoxCollider>();
    // Casts afresh on each call, so every check sees the wall as it is at that moment. The near
    // face is at 5 - 0.5 = 4.5, then 5 - 1.5 = 3.5 with the longer size, then 6 - 1.5 = 4.5 with
    // the offset.
    auto ahead = [&] { return world.Raycast({0, 1, 0}, {0, 0, 1}); };
    ASSERT_TRUE(ahead());
    EXPECT_NEAR(ahead()->distance, 4.5f, 1e-4f);
    box->SetSize({1, 1, 3});
    EXPECT_NEAR(ahead()->distance, 3.5f, 1e-4f);
    box->SetCenter({0, 0, 1});
    EXPECT_NEAR(ahead()->distance, 4.5f, 1e-4f);
    wall->transform().SetLocalScale({1, 1, 2});
    EXPECT_NEAR(ahead()->distance, 4.f, 1e-4f) << "scale reaches the offset and the size: 5 + 2 - 3";
    box->SetTrigger(true);
    EXPECT_FALSE(world.Raycast({0, 1, 0}, {0, 0, 1}, kInfinity, kDefaultQueryMask, QueryTriggers::Ignore));
    EXPECT_TRUE(ahead()) << "still there as a trigger";
    wall->SetActive(false);
    EXPECT_FALSE(ahead());
    wall->SetActive(true);
    EXPECT_TRUE(ahead());
    engine.DestroyImmediate(box);
    EXPECT_FALSE(ahead());
    EXPECT_EQ(world.colliderCount(), 0u);
}

TEST_F(Colliders, TriggerTurnedSolidStopsWhatFalls) {
    Node* floor = Box("floor", {0, -0.5f, 0}, {10, 1, 10});
    auto* box = floor->GetComponent<BoxCollider>();
    box->SetTrigger(true);
    Rigidbody* crate = DynamicBox("crate", {0, 1, 0}, Vec3(0.5f));
    Steps(10);
    // The floor changes while the crate is on its way down. Its top is at y 0, so a crate of half
    // size 0.25 should come to rest at 0.25.
    box->SetTrigger(false);
    Steps(60);
    EXPECT_NEAR(crate->node()->transform().position().y, 0.25f, 0.02f);
}

TEST_F(Colliders, UnusableMeshesCollideWithNothingAndSaySo) {
    struct Case {
        const char* what;
        std::vector<Vec3> vertices;
        std::vector<uint32_t> indices;
    };
    // Index 7 has no vertex among three, two indices do not make a triangle, and the last mesh is
    // empty.
    const Case cases[] = {{"index past the end", {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}}, {0, 1, 7}},
                          {"half a triangle", {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}}, {0, 1}},
                          {"no triangles", {}, {}}};
    for (const Case& c : cases) {
        Node* n = engine.CreateNode(c.what);
        auto mesh = std::make_shared<PhysicsMesh>();
        mesh->vertices = c.vertices;
        mesh->indices = c.indices;
        // The capture must exist before SetMesh, since the error is expected from that call and no
        // step follows.
        LogCapture log;
        n->AddComponent<MeshCollider>()->SetMesh(mesh);
        EXPECT_TRUE(log.Contains(LogLevel::Error, "collides with nothing")) << c.what;
        // The ray comes down inside the triangle the first two meshes would have made, as 0.2 +
        // 0.2 is less than 1, so a hit would mean the bad mesh was used.
        EXPECT_FALSE(world.Raycast({0.2f, 5, 0.2f}, {0, -1, 0})) << c.what;
        engine.DestroyImmediate(n);
    }
}

TEST_F(Colliders, MeshOnAMovingBodyCollidesAsItsHull) {
    Road();
    Node* n = engine.CreateNode("tetra");
    n->transform().SetPosition({0, 2, 0});
    auto mesh = std::make_shared<PhysicsMesh>();
    mesh->vertices = {{-0.5f, 0, -0.5f}, {0.5f, 0, -0.5f}, {0, 0, 0.5f}, {0, 1, 0}};
    mesh->indices = {0, 1, 2, 0, 1, 3, 1, 2, 3, 2, 0, 3};
    LogCapture log;
    // The collider comes before the body, so the mesh first belongs to a still node and has to
    // become a hull once the Rigidbody is added.
    n->AddComponent<MeshCollider>()->SetMesh(mesh);
    n->AddComponent<Rigidbody>();
    Steps(100);
    EXPECT_TRUE(log.Contains("collides as its hull"));
    // The body may tip onto another face, so the lowest corner is measured in world space instead
    // of the node's height.
    float lowest = 1e9f;
    for (const Vec3& v : mesh->vertices)
        lowest = std::min(lowest, n->transform().TransformPoint(v).y);
    EXPECT_NEAR(lowest, 0.f, 0.02f) << "resting on the road";
    EXPECT_LT(glm::length(n->GetComponent<Rigidbody>()->velocity()), 0.05f);
}

class Materials : public testsupport::EngineTest {};

TEST_F(Materials, LoadedByPathCachedAndMissingGivesNone) {
    namespace fs = std::filesystem;
    // The process id in the name keeps test runs going on at the same time out of each other's
    // files.
    fs::path root = fs::temp_directory_path() / ("mc_materials_" + std::to_string(::getpid()));
    fs::create_directories(root / "Physic Material");
    // The stream is a temporary, closed at the end of this statement, so the file is complete
    // before it is loaded.
    std::ofstream(root / "Physic Material" / "slippy.json")
        << R"({"friction": 0, "frictionCombine": "Minimum"})";
    engine.AddSubsystem<Resources>(std::vector<fs::path>{root});
    PhysicsWorld& w = PhysicsWorld::Of(engine);
    auto slippy = w.LoadMaterial("Physic Material/slippy");
    ASSERT_TRUE(slippy);
    EXPECT_EQ(slippy->name, "Physic Material/slippy");
    EXPECT_EQ(slippy->friction, 0.f);
    // With the files gone, the second load can succeed only from what was kept in memory.
    fs::remove_all(root);
    EXPECT_TRUE(w.LoadMaterial("Physic Material/slippy")) << "read once, kept";
    LogCapture log;
    EXPECT_FALSE(w.LoadMaterial("Physic Material/none"));
    EXPECT_TRUE(log.Contains("Physic Material/none"));
}

}  // namespace
