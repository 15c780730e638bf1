#pragma once
// Triangles in the node's local space. A static or kinematic mesh collides as its triangles; a
// convex one (or any mesh on a moving body, which cannot carry loose triangles) as the hull of its
// vertices.
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/physics/collider.h"

namespace engine {

struct PhysicsMesh {
    std::vector<Vec3> vertices;
    std::vector<uint32_t> indices;  // three per triangle
};

class MeshCollider : public Collider {
public:
    const std::shared_ptr<const PhysicsMesh>& mesh() const { return mesh_; }
    // Indices past the vertices, or a count that is not a multiple of three, leave the collider
    // without a shape (logged).
    void SetMesh(std::shared_ptr<const PhysicsMesh> mesh);
    bool convex() const { return convex_; }
    void SetConvex(bool convex);

private:
    std::unique_ptr<ShapeHolder> BuildShape(const Vec3& scale, bool forDynamicBody) const override;
    Bounds LocalBounds(const Vec3& scale) const override;
    float Volume(const Vec3& scale) const override;
    bool MeshUsable() const;

    std::shared_ptr<const PhysicsMesh> mesh_;
    bool convex_ = false;
};

}  // namespace engine
