// Meshes: the built-in shapes are whole, face outwards and have the sizes prefabs expect; broken meshes
// say what is wrong with them.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/render/mesh.h"
#include "engine/render/primitive_mesh.h"

using namespace engine;

namespace {

// Checks mesh data without an engine or a renderer: built-in shapes against a table of sizes,
// hand-broken meshes against the message Validate gives, and a small built mesh for its bounds,
// normals, version and copy. Validate returns an empty text for a sound mesh, and both tables rely
// on that. Winding matters throughout, since the cross product of a triangle's edges in index
// order decides which side is its front.
TEST(Meshes, PrimitivesAreWholeFaceOutwardsAndHaveTheirSizes) {
    struct Case {
        PrimitiveType type;
        Vec3 size;
        bool closed;  // faces point away from the centre
    };
    const Case cases[] = {
        {PrimitiveType::Cube, {1, 1, 1}, true},     {PrimitiveType::Sphere, {1, 1, 1}, true},
        {PrimitiveType::Capsule, {1, 2, 1}, true},  {PrimitiveType::Cylinder, {1, 2, 1}, true},
        {PrimitiveType::Plane, {10, 0, 10}, false}, {PrimitiveType::Quad, {1, 1, 0}, false},
    };
    for (const Case& c : cases) {
        auto mesh = PrimitiveMesh(c.type);
        const char* name = PrimitiveName(c.type);
        ASSERT_NE(mesh, nullptr) << name;
        EXPECT_EQ(mesh->Validate(), "") << name;
        EXPECT_EQ(PrimitiveByName(name), c.type);
        Vec3 size = mesh->bounds().size();
        for (int a = 0; a < 3; ++a)
            EXPECT_NEAR(size[a], c.size[a], 1e-4f) << name << " axis " << a;
        for (const Vec3& n : mesh->normals())
            EXPECT_NEAR(glm::length(n), 1.f, 1e-4f) << name;
        const auto& v = mesh->vertices();
        const auto& t = mesh->triangles();
        ASSERT_GT(t.size(), 0u) << name;
        int inward = 0;
        for (size_t i = 0; i < t.size(); i += 3) {
            Vec3 a = v[t[i]], b = v[t[i + 1]], d = v[t[i + 2]];
            Vec3 face = glm::cross(b - a, d - a);
            // In a closed shape the way from the centre of the bounds to the middle of a triangle
            // points outwards. In a flat one that way lies in the surface itself and the dot
            // product would be 0, so the stored normal stands in for it.
            Vec3 out = c.closed ? (a + b + d) / 3.f - mesh->bounds().center : mesh->normals()[t[i]];
            // Zero counts as inward too, so a triangle without area fails the check as well.
            if (glm::dot(face, out) <= 0.f) ++inward;
        }
        EXPECT_EQ(inward, 0) << name << ": every triangle faces out, which the renderer draws as front";
    }
    EXPECT_FALSE(PrimitiveByName("Teapot"));
    EXPECT_EQ(PrimitiveMesh(PrimitiveType::Cube), PrimitiveMesh(PrimitiveType::Cube)) << "made once, shared";
    // The quad faces a camera that looks along +z.
    EXPECT_EQ(PrimitiveMesh(PrimitiveType::Quad)->normals()[0], Vec3(0, 0, -1));
}

TEST(Meshes, BrokenMeshesSayWhatIsWrong) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* name;
        std::vector<Vec3> v;
        std::vector<uint32_t> t;
        size_t colours;
        const char* expected;  // part of the message
    };
    const std::vector<Vec3> tri = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    const Case cases[] = {
        {"empty", {}, {}, 0, "no vertices"},
        {"index past the end", tri, {0, 1, 3}, 0, "index 3"},
        {"half a triangle", tri, {0, 1}, 0, "multiple of 3"},
        {"colours short", tri, {0, 1, 2}, 2, "2 colours for 3 vertices"},
        {"not a number", {{0, 0, 0}, {nan, 0, 0}, {0, 1, 0}}, {0, 1, 2}, 0, "finite"},
        {"fine", tri, {0, 1, 2}, 3, ""},
    };
    for (const Case& c : cases) {
        Mesh m(c.name);
        m.SetVertices(c.v);
        m.SetTriangles(c.t);
        // A count of 0 leaves the colours unset, so the index cases are judged by their indices
        // alone.
        if (c.colours) m.SetColors(std::vector<Color>(c.colours));
        std::string why = m.Validate();
        // The first character is the terminator when no fault is expected. That case needs an
        // exact comparison, because searching for an empty text succeeds in any message.
        if (*c.expected)
            EXPECT_NE(why.find(c.expected), std::string::npos) << c.name << ": " << why;
        else
            EXPECT_EQ(why, "") << c.name;
    }
}

TEST(Meshes, BuiltMeshesGetNormalsBoundsAndVersions) {
    Mesh m;
    uint64_t v0 = m.version();
    m.SetVertices({{0, 0, 0}, {2, 0, 0}, {2, 0, 3}});
    // The order 0, 2, 1 makes the triangle face up: (2, 0, 3) x (2, 0, 0) = (0, 6, 0). With 0, 1,
    // 2 the normal would point down.
    m.SetTriangles({0, 2, 1});
    EXPECT_GT(m.version(), v0) << "changes are seen by the renderer";
    EXPECT_EQ(m.bounds().size(), Vec3(2, 0, 3));
    m.RecalculateNormals();
    ASSERT_EQ(m.normals().size(), 3u);
    for (const Vec3& n : m.normals())
        EXPECT_NEAR(n.y, 1.f, 1e-6f) << "faces up";
    Mesh copy = m;
    EXPECT_EQ(copy.vertices(), m.vertices());
    EXPECT_NE(copy.id(), m.id()) << "a copy never shares the original's GPU buffers";
}

}  // namespace
