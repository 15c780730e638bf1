// The melee weapon's ribbon: emission time, life of the points, a still blade, the ribbon mesh with
// its gradients, and the Catmull-Rom spline it is smoothed with.
#include <gtest/gtest.h>

#include "engine/core/node.h"
#include "engine/render/mesh.h"
#include "engine/render/mesh_renderer.h"
#include "support/engine_fixture.h"
#include "world/interpolate.h"
#include "world/melee_weapon_trail.h"

using namespace engine;

TEST(Interpolate, CatmullRomWeightsAtTheQuarterPoints) {
    // Each neighbour alone, weight at t: previous, start, end, next.
    struct Case {
        float t, previous, start, end, next;
    };
    const Case cases[] = {
        {0.f, 0.f, 1.f, 0.f, 0.f},
        {0.25f, -0.0703125f, 0.8671875f, 0.2265625f, -0.0234375f},
        {0.5f, -0.0625f, 0.5625f, 0.5625f, -0.0625f},
        {1.f, 0.f, 0.f, 1.f, 0.f},
    };
    const Vec3 e(1.f, 0.f, 0.f), o(0.f);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.t);
        EXPECT_NEAR(Interpolate::CatmullRom(e, o, o, o, c.t * 2.f, 2.f).x, c.previous, 1e-6f);
        EXPECT_NEAR(Interpolate::CatmullRom(o, e, o, o, c.t * 2.f, 2.f).x, c.start, 1e-6f);
        EXPECT_NEAR(Interpolate::CatmullRom(o, o, e, o, c.t * 2.f, 2.f).x, c.end, 1e-6f);
        EXPECT_NEAR(Interpolate::CatmullRom(o, o, o, e, c.t * 2.f, 2.f).x, c.next, 1e-6f);
    }
    // Through points on a line the spline stays on it and passes every point.
    const std::vector<Vec3> line{{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}};
    const std::vector<Vec3> samples = Interpolate::NewCatmullRom(line, 4, false);
    ASSERT_EQ(samples.size(), 13u);
    for (size_t k = 0; k < samples.size(); ++k) {
        EXPECT_NEAR(samples[k].y, 0.f, 1e-6f);
        if (k % 4 == 0) {
            EXPECT_NEAR(samples[k].x, float(k / 4), 1e-6f);
        }
    }
    EXPECT_EQ(Interpolate::Identity(Vec3(1, 2, 3)), Vec3(1, 2, 3));
}

namespace {

class TrailTest : public testsupport::EngineTest {
protected:
    Node* rider = nullptr;
    Node* weapon = nullptr;
    MeleeWeaponTrail* trail = nullptr;

    void SetUp() override {
        rider = engine.CreateNode("rider");
        rider->transform().SetPosition(Vec3(0.f, 0.f, 100.f));
        weapon = rider->CreateChild("trail");
        Node* base = weapon->CreateChild("base");
        Node* tip = weapon->CreateChild("tip");
        tip->transform().SetLocalPosition(Vec3(0.f, 1.f, 0.f));
        weapon->SetActive(false);
        trail = weapon->AddComponent<MeleeWeaponTrail>();
        trail->baseName = "base";
        trail->tipName = "tip";
        (void)base;
        weapon->SetActive(true);
        trail->root = rider;
    }
    // The blade swings round the rider's up axis a little each frame.
    void Swing(int frames, float degreesPerFrame = 10.f) {
        for (int i = 0; i < frames; ++i) {
            weapon->transform().SetLocalPosition(math::AngleAxis(degreesPerFrame, Vec3(0, 1, 0)) *
                                                 weapon->transform().localPosition());
            Frames(1);
        }
    }
    const Mesh* TrailMesh() {
        Node* n = rider->Find("Trail");
        auto* r = n ? n->GetComponent<MeshRenderer>() : nullptr;
        return r ? r->mesh() : nullptr;
    }
};

}  // namespace

TEST_F(TrailTest, EmissionForTwoSecondsStopsThenTheRibbonFadesOneLifetimeLater) {
    weapon->transform().SetLocalPosition(Vec3(1.f, 0.f, 0.f));
    trail->Emit(true);
    trail->emitTime(2.f);
    Swing(60);  // 1 s
    const size_t afterOne = trail->_points.size();
    EXPECT_GT(afterOne, 3u);
    ASSERT_NE(TrailMesh(), nullptr);
    EXPECT_EQ(TrailMesh()->vertices().size(), trail->_smoothedPoints.size() * 2);
    // Points are in the rider's space: moving the rider moves nothing of the ribbon.
    rider->transform().SetPosition(Vec3(5.f, 0.f, 300.f));
    for (const auto& p : trail->_points)
        EXPECT_LT(glm::length(p.tipPosition), 2.5f);
    Swing(66);  // past 2 s
    EXPECT_FALSE(trail->_emit);
    const size_t atStop = trail->_points.size();
    Swing(10);
    EXPECT_LE(trail->_points.size(), atStop);
    for (const auto& p : trail->_points)
        EXPECT_LE(p.timeCreated, 2.f + 1e-3f);
    Swing(60);  // one lifetime after the stop
    EXPECT_TRUE(trail->_points.empty());
    EXPECT_TRUE(TrailMesh()->vertices().empty());
}

TEST_F(TrailTest, AStillBladeMovesItsLastPointInsteadOfAddingPoints) {
    weapon->transform().SetLocalPosition(Vec3(1.f, 0.f, 0.f));
    Swing(8);
    const size_t n = trail->_points.size();
    ASSERT_GE(n, 2u);
    // The weapon stays where it is but the blade tilts: only the last point follows.
    Node* tip = weapon->Find("tip");
    for (int i = 1; i <= 5; ++i) {
        tip->transform().SetLocalPosition(Vec3(0.f, 1.f, 0.1f * float(i)));
        Frames(1);
        EXPECT_EQ(trail->_points.size(), n);
        EXPECT_NEAR(trail->_points.back().tipPosition.z, tip->transform().position().z - 100.f, 1e-4f);
        EXPECT_EQ(trail->_smoothedPoints.back().tipPosition, trail->_points.back().tipPosition);
    }
}

TEST_F(TrailTest, TheRibbonTakesItsColourAndWidthFromTheGradientsByAge) {
    trail->_colors = {Color(1, 0, 0, 1), Color(0, 0, 1, 0)};
    trail->_sizes = {1.f};  // one entry: the whole ribbon one blade wider
    weapon->transform().SetLocalPosition(Vec3(1.f, 0.f, 0.f));
    Swing(30);
    const Mesh* mesh = TrailMesh();
    ASSERT_NE(mesh, nullptr);
    const auto& v = mesh->vertices();
    const auto& c = mesh->colors();
    ASSERT_GE(v.size(), 4u);
    // Newest pair: age about 0, red; base and tip pushed out by half the blade each way.
    const size_t last = v.size() - 2;
    EXPECT_NEAR(glm::length(v[last + 1] - v[last]), 2.f, 1e-3f);
    EXPECT_GT(c[last].r, 0.9f);
    // The oldest pair is half a second old: half way to transparent blue.
    EXPECT_NEAR(c[0].r, 0.5f, 0.05f);
    EXPECT_NEAR(c[0].b, 0.5f, 0.05f);
    EXPECT_EQ(mesh->triangles().size(), (v.size() / 2 - 1) * 6);
}
