/*
 * Uses the effect's name as both folder and file, so "gold" becomes "Effect/gold/gold", and
 * instantiates that under the parent. Without a current engine or its resources, or when nothing
 * comes back, it logs an error and returns null.
 */
#include "world/world_effects.h"

#include <string>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/resources/resources.h"

engine::Node* WorldEffects::PlayEffect(std::string_view name, engine::Node* parent) {
    engine::Engine* current = engine::Engine::Current();
    engine::Resources* resources = current ? engine::Resources::Of(*current) : nullptr;
    if (!resources) {
        LOG_ERROR("world") << "no resources to play the effect '" << name << "'";
        return nullptr;
    }
    const std::string path = "Effect/" + std::string(name) + "/" + std::string(name);
    engine::Node* effect = resources->Instantiate(path, parent);
    if (!effect) LOG_ERROR("world") << "the effect '" << path << "' is not packaged";
    return effect;
}
