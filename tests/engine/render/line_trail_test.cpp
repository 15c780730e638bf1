// Lines and trails: ribbons that face the camera with their widths and colours, trails that lay a point
// per stretch of travel and drop points as they age, and a trail that destroys its node once empty.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/render/line_renderer.h"
#include "engine/render/render_fixture.h"
#include "engine/render/strip_builder.h"
#include "engine/render/trail_renderer.h"

using namespace engine;

namespace {

// Checks ribbons on three levels: BuildCameraStrip called directly on a Mesh, a LineRenderer seen
// through a built frame, and a TrailRenderer moved along by stepped frames. Build fills the
// fixture's frame and Drawn reads names out of it, so a change to a line shows only after another
// Build. The trail test needs no camera, because it reads points and ages from the component
// itself.
class Ribbons : public rendertest::RenderTest {};

TEST_F(Ribbons, AStripFacesTheCameraWithTheWidthAndColourOfEachPoint) {
    Mesh m;
    const Vec3 eye(0, 10, 0);
    BuildCameraStrip({{{0, 0, 0}, 2.f, Color(1, 0, 0)},
                      {{0, 0, 4}, 2.f, Color(0, 1, 0)},
                      {{0, 0, 8}, 0.5f, Color(0, 0, 1)}},
                     eye, false, m);
    // A point gives two vertices, one on each side, so three points make 6. The two stretches
    // between them take two triangles each: 2 * 2 * 3 = 12 indices.
    ASSERT_EQ(m.vertices().size(), 6u);
    ASSERT_EQ(m.triangles().size(), 12u);
    EXPECT_NEAR(glm::length(m.vertices()[1] - m.vertices()[0]), 2.f, 1e-5f);
    EXPECT_NEAR(glm::length(m.vertices()[5] - m.vertices()[4]), 0.5f, 1e-5f);
    EXPECT_EQ(m.vertices()[0].y, 0.f) << "seen from above, it lies flat";
    EXPECT_EQ(m.colors()[2], Color(0, 1, 0));
    // Vertex 2 belongs to the middle point, 4 of the 8 units along, so its u is 4 / 8 = 0.5.
    EXPECT_FLOAT_EQ(m.uv()[2].x, 0.5f) << "the texture runs along the length";
    for (size_t i = 0; i < m.triangles().size(); i += 3) {
        const auto& v = m.vertices();
        const auto& t = m.triangles();
        Vec3 face = glm::cross(v[t[i + 1]] - v[t[i]], v[t[i + 2]] - v[t[i]]);
        EXPECT_GT(glm::dot(face, eye - v[t[i]]), 0.f) << "front faces the camera";
    }
    Mesh one;
    BuildCameraStrip({{{0, 0, 0}, 1.f, Color()}, {{0, 0, 0}, 1.f, Color()}}, eye, false, one);
    EXPECT_TRUE(one.vertices().empty()) << "two points on top of each other make no ribbon";
}

TEST_F(Ribbons, LinesDrawInWorldOrLocalSpace) {
    // The camera looks at x = 100, where the node is: its points only show there in the node's space.
    MakeCamera(Vec3(100, 0, -10));
    Node* n = engine.CreateNode("line");
    n->transform().SetPosition(Vec3(100, 0, 0));
    auto* line = n->AddComponent<LineRenderer>();
    line->SetPositions({{0, 0, 0}, {0, 1, 0}});
    line->startColor = Color(1, 0, 0);
    line->endColor = Color(0, 0, 1);
    Build();
    EXPECT_TRUE(Drawn().empty()) << "world points at the origin are out of view";
    line->useWorldSpace = false;
    Build();
    ASSERT_EQ(Drawn(), std::vector<std::string>{"line"});
    const Mesh& m = *frame.cameras[0].transparent[0].mesh;
    // The first vertex may lie on either side of the line, hence the absolute value.
    EXPECT_NEAR(std::fabs(m.vertices()[0].x - 100.f), 0.5f, 1e-4f)
        << "the node's space, half the width aside";
    EXPECT_EQ(m.colors().front(), Color(1, 0, 0));
    EXPECT_EQ(m.colors().back(), Color(0, 0, 1));
    LogCapture log;
    line->SetPosition(5, Vec3(0.f));
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "point 5 of 2"));
    line->SetPositionCount(0);
    Build();
    EXPECT_TRUE(Drawn().empty());
}

TEST_F(Ribbons, TrailsLayPointsAsTheyTravelAndForgetThemAsTheyAge) {
    Node* n = engine.CreateNode("bike");
    auto* trail = n->AddComponent<TrailRenderer>();
    trail->time = 1.f;
    trail->minVertexDistance = 0.5f;
    for (int i = 0; i < 30; ++i) {  // 0.1 m a frame for half a second
        n->transform().SetPosition(Vec3(0, 0, 0.1f * float(i)));
        Frames(1);
    }
    // The node ends at 2.9 m, so points were laid at 0, 0.5, 1, 1.5, 2 and 2.5: six.
    EXPECT_EQ(trail->positionCount(), 6) << "every 0.5 m";
    EXPECT_EQ(trail->GetPosition(1), Vec3(0, 0, 0.5f));
    std::vector<Vec3> pts;
    std::vector<float> ages;
    trail->Points(pts, ages);
    // The last laid point is at 2.5 m, yet the list from Points ends at 2.9 m, where the node is
    // now.
    EXPECT_EQ(pts.back(), n->transform().position()) << "the head follows the node";
    EXPECT_GT(ages.front(), ages[1]);
    trail->emitting = false;
    // The node stands still and lays nothing more, so a full second, equal to the trail's time,
    // outlives the youngest point.
    Seconds(1.0);
    EXPECT_EQ(trail->positionCount(), 0) << "aged out";
    trail->autodestruct = true;
    trail->emitting = true;
    Frames(1);
    trail->emitting = false;
    // A weak handle turns false when the node is destroyed, which the raw pointer n could not
    // tell.
    Weak<Node> alive(n);
    Seconds(1.1);
    EXPECT_FALSE(alive) << "an emptied autodestruct trail takes its node";
}

}  // namespace
