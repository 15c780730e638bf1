#pragma once
// Base of the components that draw something in the world (meshes, lines, trails): a material, a
// sorting order among transparent things, and bounds for culling. The material is shared with everything
// else that uses it until material() is asked for, which gives this renderer its own copy to colour,
// retexture or scroll.
#include <memory>

#include "engine/core/component.h"
#include "engine/physics/bounds.h"

namespace engine {

class Material;
class Mesh;

class Renderer : public Component {
public:
    ~Renderer() override;

    const std::shared_ptr<Material>& sharedMaterial() const { return sharedMaterial_; }
    void SetSharedMaterial(std::shared_ptr<Material> material);
    // This renderer's own copy of the shared material (made on first use; a default one when it had none).
    Material& material();
    bool hasOwnMaterial() const { return ownMaterial_; }

    // Transparent things with a higher order draw later, over lower ones at any distance.
    int sortingOrder = 0;
    // World-space box around what it draws; empty (zero size at the node) when it draws nothing.
    virtual Bounds bounds() const = 0;
    // Drawn by some camera in the last frame.
    bool isVisible() const { return visible_; }

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    friend class FrameBuilder;
    std::shared_ptr<Material> sharedMaterial_;
    bool ownMaterial_ = false;
    bool visible_ = false;
};

}  // namespace engine
