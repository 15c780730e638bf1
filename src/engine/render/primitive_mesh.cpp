/*
 * Builds six meshes in code and hands out shared pointers to them. Each shape function fills a
 * Builder with vertices, normals and texture coordinates, joins them into triangles by index, and
 * ends with Done, which moves the arrays into a Mesh. Lookup goes by enum value or by name, and
 * both rest on PrimitiveType, kNames and the mesh array listing the shapes in the same order.
 */
#include "engine/render/primitive_mesh.h"

#include <array>
#include <cmath>
#include <vector>

#include "engine/render/mesh.h"

namespace engine {

namespace {

// Collects vertices and triangles; every triangle is turned so that its face (by the plain cross
// product of its edges) points the way its vertex normals do, which is what the renderer counts as front.
struct Builder {
    std::vector<Vec3> v, n;
    std::vector<Vec2> uv;
    std::vector<uint32_t> t;

    uint32_t Add(Vec3 p, Vec3 normal, Vec2 st) {
        v.push_back(p);
        n.push_back(normal);
        uv.push_back(st);
        return uint32_t(v.size() - 1);
    }
    // The corners may come in either winding, but their vertices and normals must already be
    // added. A triangle with almost no area is dropped, since its cross product gives no direction
    // to compare.
    void Tri(uint32_t a, uint32_t b, uint32_t c) {
        Vec3 f = glm::cross(v[b] - v[a], v[c] - v[a]);
        if (glm::dot(f, f) < 1e-12f) return;  // the poles of a sphere
        if (glm::dot(f, n[a] + n[b] + n[c]) < 0.f) std::swap(b, c);
        t.insert(t.end(), {a, b, c});
    }
    // The corners must run round the edge, not across it: the split is along a to c, and each half
    // is turned on its own.
    void Quad(uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
        Tri(a, b, c);
        Tri(a, c, d);
    }
    std::shared_ptr<Mesh> Done(const char* name) {
        auto m = std::make_shared<Mesh>(name);
        m->SetVertices(std::move(v));
        m->SetNormals(std::move(n));
        m->SetUVs(std::move(uv));
        m->SetTriangles(std::move(t));
        return m;
    }
};

std::shared_ptr<Mesh> Cube() {
    Builder b;
    const Vec3 axes[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    for (const Vec3& normal : axes) {
        // A helper axis that is not parallel to the normal, or the cross product below would be
        // zero. For the +x face, u is +y, w is +z and the centre is (0.5, 0, 0).
        Vec3 u = std::fabs(normal.y) > 0.5f ? Vec3(1, 0, 0) : Vec3(0, 1, 0);
        Vec3 w = glm::cross(normal, u);
        Vec3 c = normal * 0.5f;
        uint32_t i0 = b.Add(c - u * 0.5f - w * 0.5f, normal, {0, 0});
        uint32_t i1 = b.Add(c + u * 0.5f - w * 0.5f, normal, {1, 0});
        uint32_t i2 = b.Add(c + u * 0.5f + w * 0.5f, normal, {1, 1});
        uint32_t i3 = b.Add(c - u * 0.5f + w * 0.5f, normal, {0, 1});
        b.Quad(i0, i1, i2, i3);
    }
    return b.Done("Cube");
}

// A ring-and-segment sphere of radius r, its centre moved up by `lift` above y = 0 and down by it
// below, so a capsule is a sphere pulled apart at the equator.
void SphereRings(Builder& b, float r, float lift, int segments, int rings) {
    const float pi = math::kPi;
    uint32_t first = uint32_t(b.v.size());
    for (int i = 0; i <= rings; ++i) {
        float phi = pi * float(i) / float(rings);
        // The equator ring twice, so the capsule's straight part joins two rings of the same height.
        for (int half = 0; half < ((lift > 0.f && i * 2 == rings) ? 2 : 1); ++half) {
            // With radius 0.5, lift 0.5 and 16 rings, ring 8 is added at y = 0.5 and again at y =
            // -0.5, and the poles land at 1 and -1. The count of rings must be even for there to
            // be an equator ring to double.
            float dy = (i * 2 < rings || (i * 2 == rings && half == 0)) ? lift : -lift;
            // The last vertex of a ring repeats the position of the first, so that u can reach 1
            // at the seam instead of running back to 0.
            for (int j = 0; j <= segments; ++j) {
                float theta = 2.f * pi * float(j) / float(segments);
                Vec3 dir(std::sin(phi) * std::cos(theta), std::cos(phi), std::sin(phi) * std::sin(theta));
                b.Add(dir * r + Vec3(0, dy, 0), dir,
                      {float(j) / float(segments), 1.f - float(i) / float(rings)});
            }
        }
    }
    // Counted from the vertices added, because the doubled equator adds a row: 17 for the sphere,
    // 18 for the capsule.
    uint32_t rows = uint32_t((b.v.size() - first) / uint32_t(segments + 1));
    for (uint32_t i = 0; i + 1 < rows; ++i)
        for (uint32_t j = 0; j < uint32_t(segments); ++j) {
            uint32_t a = first + i * uint32_t(segments + 1) + j;
            uint32_t c = a + uint32_t(segments + 1);
            b.Quad(a, a + 1, c + 1, c);
        }
}

std::shared_ptr<Mesh> Sphere() {
    Builder b;
    SphereRings(b, 0.5f, 0.f, 24, 16);
    return b.Done("Sphere");
}

std::shared_ptr<Mesh> Capsule() {
    Builder b;
    SphereRings(b, 0.5f, 0.5f, 24, 16);
    return b.Done("Capsule");
}

std::shared_ptr<Mesh> Cylinder() {
    Builder b;
    const int segments = 24;
    const float r = 0.5f, h = 1.f;
    for (int j = 0; j <= segments; ++j) {
        float theta = 2.f * math::kPi * float(j) / float(segments);
        Vec3 dir(std::cos(theta), 0, std::sin(theta));
        float u = float(j) / float(segments);
        b.Add(dir * r + Vec3(0, -h, 0), dir, {u, 0});
        b.Add(dir * r + Vec3(0, h, 0), dir, {u, 1});
    }
    for (int j = 0; j < segments; ++j) {
        uint32_t a = uint32_t(j * 2);
        // Even indices are the bottom edge and odd ones the top, so this goes bottom, top, next
        // top, next bottom.
        b.Quad(a, a + 1, a + 3, a + 2);
    }
    // The caps need vertices of their own, as their normals point along y and not outwards. Both
    // list their triangles in the same order, which faces down; Tri turns those of the top.
    for (float side : {-1.f, 1.f}) {
        Vec3 normal(0, side, 0);
        uint32_t centre = b.Add(Vec3(0, h * side, 0), normal, {0.5f, 0.5f});
        uint32_t ring = uint32_t(b.v.size());
        for (int j = 0; j <= segments; ++j) {
            float theta = 2.f * math::kPi * float(j) / float(segments);
            float c = std::cos(theta), s = std::sin(theta);
            b.Add(Vec3(c * r, h * side, s * r), normal, {0.5f + c * 0.5f, 0.5f + s * 0.5f});
        }
        for (int j = 0; j < segments; ++j)
            b.Tri(centre, ring + uint32_t(j), ring + uint32_t(j) + 1);
    }
    return b.Done("Cylinder");
}

std::shared_ptr<Mesh> Plane() {
    Builder b;
    const int cells = 10;
    for (int z = 0; z <= cells; ++z)
        for (int x = 0; x <= cells; ++x)
            b.Add(Vec3(float(x) - 5.f, 0, float(z) - 5.f), Vec3(0, 1, 0),
                  {float(x) / float(cells), float(z) / float(cells)});
    for (int z = 0; z < cells; ++z)
        for (int x = 0; x < cells; ++x) {
            uint32_t a = uint32_t(z * (cells + 1) + x);
            // Rows are 11 vertices long, so a + 11 is the same column in the next row and a + 12
            // the one beside it.
            b.Quad(a, a + 1, a + uint32_t(cells) + 2, a + uint32_t(cells) + 1);
        }
    return b.Done("Plane");
}

std::shared_ptr<Mesh> Quad() {
    Builder b;
    Vec3 normal(0, 0, -1);
    uint32_t a = b.Add({-0.5f, -0.5f, 0}, normal, {0, 0});
    uint32_t c = b.Add({0.5f, -0.5f, 0}, normal, {1, 0});
    uint32_t d = b.Add({0.5f, 0.5f, 0}, normal, {1, 1});
    uint32_t e = b.Add({-0.5f, 0.5f, 0}, normal, {0, 1});
    b.Quad(a, c, d, e);
    return b.Done("Quad");
}

// In the order of PrimitiveType, as the index is cast to the enum and back.
constexpr std::array<const char*, 6> kNames = {"Sphere", "Capsule", "Cylinder", "Cube", "Plane", "Quad"};

}  // namespace

std::shared_ptr<const Mesh> PrimitiveMesh(PrimitiveType type) {
    // All six are made together on the first call, and later calls share them. This order must
    // follow PrimitiveType too.
    static const std::array<std::shared_ptr<const Mesh>, 6> meshes = {Sphere(), Capsule(), Cylinder(),
                                                                      Cube(),   Plane(),   Quad()};
    return meshes[size_t(type)];
}

std::optional<PrimitiveType> PrimitiveByName(std::string_view name) {
    for (size_t i = 0; i < kNames.size(); ++i)
        if (name == kNames[i]) return PrimitiveType(i);
    return std::nullopt;
}

const char* PrimitiveName(PrimitiveType type) {
    return kNames[size_t(type)];
}

}  // namespace engine
