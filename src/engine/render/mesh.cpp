/*
 * Holds mesh data and marks each change so that caches keyed on a mesh can notice it. The setters,
 * Clear, assignment and RecalculateNormals end in Touch, which raises the version, while the id
 * stays with the object. Setters accept lists that don't match each other, so attributes can be
 * replaced one at a time; Validate is where the lists are checked against one another.
 */
#include "engine/render/mesh.h"

#include <atomic>
#include <cmath>

namespace engine {

// Atomic, so meshes made on different threads still get different ids. Counting starts at 1.
uint64_t Mesh::NextId() {
    static std::atomic<uint64_t> next{1};
    return next++;
}

// id_ and version_ are left out on purpose: their default initialisers give the copy a fresh id
// and version 1.
Mesh::Mesh(const Mesh& o)
    : name_(o.name_),
      vertices_(o.vertices_),
      normals_(o.normals_),
      colors_(o.colors_),
      uv_(o.uv_),
      triangles_(o.triangles_),
      bounds_(o.bounds_) {}

// The target keeps its own id and raises its own version. Taking over o's version could match the
// number a cache already holds and hide the change.
Mesh& Mesh::operator=(const Mesh& o) {
    if (this == &o) return *this;
    name_ = o.name_;
    vertices_ = o.vertices_;
    normals_ = o.normals_;
    colors_ = o.colors_;
    uv_ = o.uv_;
    triangles_ = o.triangles_;
    bounds_ = o.bounds_;
    Touch();
    return *this;
}

void Mesh::SetVertices(std::vector<Vec3> v) {
    vertices_ = std::move(v);
    RecalculateBounds();
    Touch();
}

void Mesh::SetNormals(std::vector<Vec3> n) {
    normals_ = std::move(n);
    Touch();
}

void Mesh::SetColors(std::vector<Color> c) {
    colors_ = std::move(c);
    Touch();
}

void Mesh::SetUVs(std::vector<Vec2> uv) {
    uv_ = std::move(uv);
    Touch();
}

void Mesh::SetTriangles(std::vector<uint32_t> t) {
    triangles_ = std::move(t);
    Touch();
}

void Mesh::Clear() {
    vertices_.clear();
    normals_.clear();
    colors_.clear();
    uv_.clear();
    triangles_.clear();
    bounds_ = Bounds();
    Touch();
}

void Mesh::RecalculateBounds() {
    if (vertices_.empty()) {
        bounds_ = Bounds();
        return;
    }
    Vec3 lo = vertices_[0], hi = vertices_[0];
    for (const Vec3& v : vertices_) {
        lo = glm::min(lo, v);
        hi = glm::max(hi, v);
    }
    bounds_ = Bounds::FromMinMax(lo, hi);
}

void Mesh::RecalculateNormals() {
    std::vector<Vec3> n(vertices_.size(), Vec3(0.f));
    for (size_t i = 0; i + 2 < triangles_.size(); i += 3) {
        uint32_t a = triangles_[i], b = triangles_[i + 1], c = triangles_[i + 2];
        if (a >= vertices_.size() || b >= vertices_.size() || c >= vertices_.size()) continue;
        // The cross product is twice the triangle's area long, so adding it unnormalised lets
        // large faces weigh more in a shared vertex's normal. Triangles with an index past the
        // vertices were skipped above.
        Vec3 f = glm::cross(vertices_[b] - vertices_[a], vertices_[c] - vertices_[a]);
        n[a] += f;
        n[b] += f;
        n[c] += f;
    }
    for (Vec3& v : n)
        v = math::Normalized(v);
    normals_ = std::move(n);
    Touch();
}

// Reports the first problem found. Empty attribute lists pass, and so does an empty triangle list;
// only positions are tested for being finite.
std::string Mesh::Validate() const {
    const size_t count = vertices_.size();
    if (count == 0) return "it has no vertices";
    if (triangles_.size() % 3 != 0)
        return "its triangle list has " + std::to_string(triangles_.size()) + " indices, not a multiple of 3";
    if (!normals_.empty() && normals_.size() != count)
        return std::to_string(normals_.size()) + " normals for " + std::to_string(count) + " vertices";
    if (!colors_.empty() && colors_.size() != count)
        return std::to_string(colors_.size()) + " colours for " + std::to_string(count) + " vertices";
    if (!uv_.empty() && uv_.size() != count)
        return std::to_string(uv_.size()) + " texture coordinates for " + std::to_string(count) + " vertices";
    for (uint32_t i : triangles_)
        if (i >= count)
            return "index " + std::to_string(i) + " is past its " + std::to_string(count) + " vertices";
    for (const Vec3& v : vertices_)
        if (!std::isfinite(v.x) || !std::isfinite(v.y) || !std::isfinite(v.z))
            return "a vertex is not a finite number";
    return {};
}

}  // namespace engine
