/*
 * Gives a filter its private mesh when code wants to edit one, and works out the renderer's world
 * bounds from whatever mesh the filter holds.
 */
#include "engine/render/mesh_renderer.h"

#include <cmath>

#include "engine/core/node.h"
#include "engine/render/mesh.h"

namespace engine {

Mesh& MeshFilter::mesh() {
    if (!own_) {
        // Pointing sharedMesh_ at the copy too makes MeshRenderer draw the edits. Later calls
        // return the same copy until SetSharedMesh drops it.
        own_ = sharedMesh_ ? std::make_shared<Mesh>(*sharedMesh_) : std::make_shared<Mesh>();
        sharedMesh_ = own_;
    }
    return *own_;
}

const Mesh* MeshRenderer::mesh() const {
    auto* filter = GetComponent<MeshFilter>();
    return filter ? filter->sharedMesh().get() : nullptr;
}

Bounds MeshRenderer::bounds() const {
    const Mesh* m = mesh();
    if (!m || m->vertices().empty()) return Bounds(transform().position(), Vec3(0.f));
    // The local box's corners through the node's matrix, boxed again in world space.
    const Mat4& w = transform().localToWorldMatrix();
    Bounds local = m->bounds();
    // Absolute matrix entries give the same box as transforming all eight corners: extents (2, 1,
    // 1) turned 90 degrees about z become (1, 2, 1).
    Vec3 c = Vec3(w * Vec4(local.center, 1.f));
    Vec3 e(0.f);
    for (int axis = 0; axis < 3; ++axis)
        for (int k = 0; k < 3; ++k)
            e[axis] += std::fabs(w[k][axis]) * local.extents[k];
    Bounds b;
    b.center = c;
    b.extents = e;
    return b;
}

}  // namespace engine
