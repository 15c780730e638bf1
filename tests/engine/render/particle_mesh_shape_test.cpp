// The mesh-surface emission shape: particles start on the mesh's triangles, each triangle by its area,
// and leave along its normal; a mesh with nothing to emit from falls back to the origin.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/render/mesh.h"
#include "engine/render/particle_system.h"
#include "support/engine_fixture.h"

using namespace engine;

namespace {

class MeshShapeTest : public testsupport::EngineTest {
protected:
    ParticleSystem* Make(std::shared_ptr<const Mesh> mesh) {
        Node* n = engine.CreateNode("flash");
        n->SetActive(false);
        auto* ps = n->AddComponent<ParticleSystem>();
        ps->randomSeed = 7;
        ps->main.maxParticles = 5000;
        ps->main.startSpeed = 1.f;
        ps->main.startLifetime = 10.f;
        ps->emission.rateOverTime = 0.f;
        ps->shape.shapeType = ParticleSystemShapeType::Mesh;
        ps->shape.mesh = std::move(mesh);
        n->SetActive(true);
        return ps;
    }
};

// Two triangles in the plane z = 2 facing +z: a big one (area 8) over x 0..4, a small one (area 0.5) over
// x 10..11; plus one of no area and one with an index past the vertices, which must never be picked.
std::shared_ptr<Mesh> TwoTriangles() {
    auto m = std::make_shared<Mesh>("two");
    m->SetVertices({{0, 0, 2}, {4, 0, 2}, {0, 4, 2}, {10, 0, 2}, {11, 0, 2}, {10, 1, 2}, {20, 20, 2}});
    m->SetTriangles({0, 1, 2, 3, 4, 5, 6, 6, 6, 0, 1, 99});
    return m;
}

}  // namespace

TEST_F(MeshShapeTest, ParticlesStartOnTheSurfaceByAreaAndLeaveAlongTheNormal) {
    ParticleSystem* ps = Make(TwoTriangles());
    ps->Emit(2000);
    std::vector<Particle> out;
    ASSERT_EQ(ps->GetParticles(out), 2000);
    int big = 0, small = 0;
    for (const Particle& p : out) {
        EXPECT_NEAR(p.position.z, 2.f, 1e-4f);
        EXPECT_NEAR(p.velocity.z, 1.f, 1e-4f) << "along the face normal";
        bool inBig =
            p.position.x >= -1e-4f && p.position.y >= -1e-4f && p.position.x + p.position.y <= 4.f + 1e-3f;
        bool inSmall = p.position.x >= 10.f - 1e-4f && p.position.y >= -1e-4f &&
                       (p.position.x - 10.f) + p.position.y <= 1.f + 1e-3f;
        EXPECT_TRUE(inBig || inSmall) << p.position.x << ", " << p.position.y;
        big += inBig;
        small += inSmall;
    }
    // 8 : 0.5 by area: about 1882 and 118.
    EXPECT_NEAR(big, 1882, 60);
    EXPECT_NEAR(small, 118, 60);
}

TEST_F(MeshShapeTest, NoMeshOrNoAreaEmitsFromTheOrigin) {
    auto flat = std::make_shared<Mesh>("flat");
    flat->SetVertices({{1, 1, 1}, {1, 1, 1}, {1, 1, 1}});
    flat->SetTriangles({0, 1, 2});
    for (std::shared_ptr<const Mesh> mesh :
         {std::shared_ptr<const Mesh>(), std::shared_ptr<const Mesh>(flat)}) {
        ParticleSystem* ps = Make(mesh);
        ps->Emit(5);
        std::vector<Particle> out;
        ASSERT_EQ(ps->GetParticles(out), 5);
        for (const Particle& p : out)
            EXPECT_EQ(p.position, Vec3(0.f));
    }
}

TEST_F(MeshShapeTest, AChangedMeshIsEmittedFromAfresh) {
    auto m = TwoTriangles();
    ParticleSystem* ps = Make(m);
    ps->Emit(10);
    m->SetVertices({{0, 0, -3}, {4, 0, -3}, {0, 4, -3}, {10, 0, -3}, {11, 0, -3}, {10, 1, -3}, {20, 20, -3}});
    ps->Clear();
    ps->Emit(10);
    std::vector<Particle> out;
    ps->GetParticles(out);
    for (const Particle& p : out)
        EXPECT_NEAR(p.position.z, -3.f, 1e-4f);
}
