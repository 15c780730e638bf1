/*
 * Makes a Bullet shape from a triangle mesh: a convex hull when asked for or when a moving body
 * carries it, otherwise the triangles themselves. The mesh is checked when set, for the log, and
 * again when the shape is built, where an unusable one gives no shape. Scale is baked into the
 * copied vertices, so a shape fits only the scale it was built for.
 */
#include "engine/physics/mesh_collider.h"

#include <cmath>

#include "engine/core/log.h"
#include "engine/core/node.h"
#include "engine/physics/physics_internal.h"

namespace engine {

void MeshCollider::SetMesh(std::shared_ptr<const PhysicsMesh> mesh) {
    mesh_ = std::move(mesh);
    // The mesh is kept even when unusable; BuildShape is what refuses it.
    if (mesh_ && !MeshUsable())
        LOG_ERROR("physics") << "mesh collider on '" << (node() ? node()->name() : std::string())
                             << "': " << mesh_->indices.size() << " indices over " << mesh_->vertices.size()
                             << " vertices do not make whole triangles; it collides with nothing";
    ShapeChanged();
}

void MeshCollider::SetConvex(bool convex) {
    convex_ = convex;
    ShapeChanged();
}

// Needs whole triangles, indices within the vertices and finite coordinates, since Bullet would
// follow the indices without checking them.
bool MeshCollider::MeshUsable() const {
    if (!mesh_ || mesh_->vertices.size() < 3 || mesh_->indices.empty() || mesh_->indices.size() % 3 != 0)
        return false;
    for (uint32_t i : mesh_->indices)
        if (i >= mesh_->vertices.size()) return false;
    for (const Vec3& v : mesh_->vertices)
        if (!std::isfinite(v.x) || !std::isfinite(v.y) || !std::isfinite(v.z)) return false;
    return true;
}

std::unique_ptr<ShapeHolder> MeshCollider::BuildShape(const Vec3& scale, bool forDynamicBody) const {
    if (!MeshUsable()) return nullptr;
    auto holder = std::make_unique<ShapeHolder>();
    if (convex_ || forDynamicBody) {
        if (!convex_)
            LOG_WARN("physics")
                << "mesh collider on '" << node()->name()
                << "' rides a moving body, which cannot carry loose triangles; it collides as its hull";
        auto hull = std::make_unique<btConvexHullShape>();
        for (const Vec3& v : mesh_->vertices)
            hull->addPoint(ToBt(v * scale), false);
        // The points were added without updating the box each time, so it is computed once here,
        // after the last one.
        hull->recalcLocalAabb();
        hull->optimizeConvexHull();
        hull->setMargin(kSkin);
        holder->shape = std::move(hull);
        return holder;
    }
    // Bullet's triangle array keeps pointers and copies nothing, so the scaled vertices and
    // indices live in the holder beside the shape. They must not be resized or freed while the
    // shape is in use.
    holder->vertices.reserve(mesh_->vertices.size() * 3);
    for (const Vec3& v : mesh_->vertices) {
        Vec3 s = v * scale;
        holder->vertices.insert(holder->vertices.end(), {s.x, s.y, s.z});
    }
    holder->indices.assign(mesh_->indices.begin(), mesh_->indices.end());
    holder->triangles = std::make_unique<btTriangleIndexVertexArray>(
        int(holder->indices.size() / 3), holder->indices.data(), int(3 * sizeof(int)),
        int(mesh_->vertices.size()), holder->vertices.data(), int(3 * sizeof(btScalar)));
    // The shape doesn't own the triangle array either, which is why the holder keeps it too.
    auto tris = std::make_unique<btBvhTriangleMeshShape>(holder->triangles.get(), true);
    tris->setMargin(kSkin);
    holder->shape = std::move(tris);
    return holder;
}

// Covers every vertex, whether or not a triangle uses it, and doesn't require a usable mesh.
Bounds MeshCollider::LocalBounds(const Vec3& scale) const {
    if (!mesh_ || mesh_->vertices.empty()) return Bounds();
    Vec3 lo(3.4e38f), hi(-3.4e38f);
    for (const Vec3& v : mesh_->vertices) {
        lo = glm::min(lo, v * scale);
        hi = glm::max(hi, v * scale);
    }
    return Bounds::FromMinMax(lo, hi);
}

// The volume of the bounding box, not of the mesh; a flat mesh lying along an axis plane gives 0.
float MeshCollider::Volume(const Vec3& scale) const {
    Vec3 s = LocalBounds(scale).size();
    return s.x * s.y * s.z;
}

}  // namespace engine
