#pragma once
// Registers the world's component types (the track elements) with the prefab registry, so that element
// templates can name them and their fields.
namespace engine {
class Resources;
}

void RegisterWorldComponents(engine::Resources& resources);
