/*
 * Registers the physics, media and render component types, in that order, with the one component
 * registry reached through the given Resources.
 */
#include "engine/engine_components.h"

#include "engine/media_components.h"
#include "engine/physics/physics_prefab.h"
#include "engine/render/render_components.h"
#include "engine/resources/resources.h"

namespace engine {

void RegisterEngineComponents(Resources& resources) {
    RegisterPhysicsComponents(resources.components());
    RegisterMediaComponents(resources.components());
    RegisterRenderComponents(resources.components());
}

}  // namespace engine
