#pragma once
// A model: MeshFilter holds the geometry, MeshRenderer draws it with its material at the node's pose.
#include <memory>

#include "engine/core/component.h"
#include "engine/render/renderer.h"

namespace engine {

class Mesh;

class MeshFilter : public Component {
public:
    const std::shared_ptr<const Mesh>& sharedMesh() const { return sharedMesh_; }
    void SetSharedMesh(std::shared_ptr<const Mesh> mesh) {
        sharedMesh_ = std::move(mesh);
        own_.reset();
    }
    // A copy of the shared mesh that this filter alone draws, for code that changes it.
    Mesh& mesh();

private:
    std::shared_ptr<const Mesh> sharedMesh_;
    std::shared_ptr<Mesh> own_;
};

class MeshRenderer : public Renderer {
public:
    // The mesh of the MeshFilter on the same node; none without one.
    const Mesh* mesh() const;
    Bounds bounds() const override;
};

}  // namespace engine
