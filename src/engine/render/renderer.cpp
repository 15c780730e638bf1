/*
 * Registers a component with the render system while it is enabled, and holds the material it
 * draws with, shared or its own.
 */
#include "engine/render/renderer.h"

#include "engine/render/render_system.h"
#include "engine/resources/material.h"

namespace engine {

Renderer::~Renderer() = default;

void Renderer::SetSharedMaterial(std::shared_ptr<Material> material) {
    sharedMaterial_ = std::move(material);
    ownMaterial_ = false;
}

// Copies at most once per shared material: SetSharedMaterial clears the flag, so the next call
// copies the new one and earlier references no longer apply.
Material& Renderer::material() {
    if (!ownMaterial_) {
        sharedMaterial_ =
            sharedMaterial_ ? std::make_shared<Material>(*sharedMaterial_) : std::make_shared<Material>();
        sharedMaterial_->SetPath({});
        ownMaterial_ = true;
    }
    return *sharedMaterial_;
}

void Renderer::OnEnable() {
    if (RenderSystem* rs = RenderSystem::Of(engine())) rs->AddRenderer(this);
}

void Renderer::OnDisable() {
    visible_ = false;
    if (RenderSystem* rs = RenderSystem::Of(engine())) rs->RemoveRenderer(this);
}

}  // namespace engine
