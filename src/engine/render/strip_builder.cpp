/*
 * Builds a camera-facing ribbon from a list of points. Each kept point becomes two vertices, half
 * a width to either side and square to both the line and the view, and each pair of neighbours is
 * joined by two triangles. The mesh's arrays are copied, extended and set again at the end, so
 * what it held stays.
 */
#include "engine/render/strip_builder.h"

#include <cmath>

#include "engine/render/mesh.h"

namespace engine {

void BuildCameraStrip(const std::vector<StripPoint>& in, const Vec3& eye, bool loop, Mesh& mesh) {
    // Points on top of each other have no direction between them; they are dropped.
    std::vector<StripPoint> pts;
    pts.reserve(in.size() + 1);
    for (const StripPoint& p : in)
        if (pts.empty() || glm::length(p.position - pts.back().position) > 1e-5f) pts.push_back(p);
    // The first point is repeated rather than its vertices reused, so the seam can have u 1 on one
    // side and 0 on the other.
    if (loop && pts.size() > 2) pts.push_back(pts.front());
    if (pts.size() < 2) return;

    std::vector<Vec3> v = mesh.vertices(), n = mesh.normals();
    std::vector<Color> c = mesh.colors();
    std::vector<Vec2> uv = mesh.uv();
    std::vector<uint32_t> t = mesh.triangles();
    const uint32_t base = uint32_t(v.size());

    float total = 0.f;
    for (size_t i = 1; i < pts.size(); ++i)
        total += glm::length(pts[i].position - pts[i - 1].position);
    float along = 0.f;
    Vec3 lastSide(1.f, 0.f, 0.f);
    for (size_t i = 0; i < pts.size(); ++i) {
        const Vec3& p = pts[i].position;
        if (i > 0) along += glm::length(p - pts[i - 1].position);
        // In a closed loop the last point equals the first, so the neighbour before the start is
        // the one at size - 2, and the one after the end is at 1.
        Vec3 prev = i > 0 ? pts[i - 1].position : (loop ? pts[pts.size() - 2].position : p);
        Vec3 next = i + 1 < pts.size() ? pts[i + 1].position : (loop ? pts[1].position : p);
        Vec3 tangent = math::Normalized(next - prev);
        Vec3 toEye = math::Normalized(eye - p);
        Vec3 side = math::Normalized(glm::cross(tangent, toEye));
        if (side == Vec3(0.f)) side = lastSide;  // looking straight along the line
        lastSide = side;
        Vec3 half = side * (pts[i].width * 0.5f);
        float u = total > 0.f ? along / total : 0.f;
        v.push_back(p - half);
        v.push_back(p + half);
        n.push_back(toEye);
        n.push_back(toEye);
        c.push_back(pts[i].color);
        c.push_back(pts[i].color);
        uv.emplace_back(u, 0.f);
        uv.emplace_back(u, 1.f);
    }
    for (uint32_t i = 0; i + 1 < uint32_t(pts.size()); ++i) {
        // With base 0 and i 1 these are 2, 3, 4 and 5, giving triangles 2-3-5 and 2-5-4 before any
        // swap.
        uint32_t a = base + i * 2, b = a + 1, d = a + 2, e = a + 3;
        // Front faces towards the camera, so culling shaders draw them too.
        auto tri = [&](uint32_t x, uint32_t y, uint32_t z) {
            Vec3 f = glm::cross(v[y] - v[x], v[z] - v[x]);
            if (glm::dot(f, n[x]) < 0.f) std::swap(y, z);
            t.insert(t.end(), {x, y, z});
        };
        tri(a, b, e);
        tri(a, e, d);
    }
    mesh.SetVertices(std::move(v));
    mesh.SetNormals(std::move(n));
    mesh.SetColors(std::move(c));
    mesh.SetUVs(std::move(uv));
    mesh.SetTriangles(std::move(t));
}

}  // namespace engine
