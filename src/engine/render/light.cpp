/*
 * Registers a light with the engine's render system, if there is one, while enabled and removes it
 * when disabled.
 */
#include "engine/render/light.h"

#include "engine/core/node.h"
#include "engine/render/render_system.h"

namespace engine {

Vec3 Light::direction() const {
    return transform().forward();
}

void Light::OnEnable() {
    if (RenderSystem* rs = RenderSystem::Of(engine())) rs->AddLight(this);
}

void Light::OnDisable() {
    if (RenderSystem* rs = RenderSystem::Of(engine())) rs->RemoveLight(this);
}

}  // namespace engine
