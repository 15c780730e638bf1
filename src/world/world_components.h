#pragma once
// The race world's component types that templates name: ParticleSystemTarget (flying reward effects).
namespace engine {
class ComponentRegistry;
}

void RegisterWorldComponents(engine::ComponentRegistry& registry);
