/*
 * Turns a list of layer names into one mask through the physics world's layer table.
 */
#include "world/world_layers.h"

#include "engine/physics/physics_world.h"

engine::LayerMask WorldLayers::NameToLayer(engine::Engine& engine,
                                           std::initializer_list<std::string_view> names) {
    return engine::PhysicsWorld::Of(engine).layers().GetMask(names);
}
