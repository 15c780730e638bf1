#pragma once
// Registers every component type of the engine layer with the prefab registry, so that layouts,
// models and scenes can name them. The game registers its own types after these.
namespace engine {

class Resources;

void RegisterEngineComponents(Resources& resources);

}  // namespace engine
