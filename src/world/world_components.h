#pragma once
// Registers the world's component types (the track elements, the decorations' PathAnimation, and
// ParticleSystemTarget of the flying reward effects) with the prefab registry, so that templates can
// name them and their fields.
namespace engine {
class Resources;
}

void RegisterWorldComponents(engine::Resources& resources);
