#pragma once
// The application frame's component types, by the names its scenes and layouts use.
namespace engine {
class ComponentRegistry;
class Resources;
}  // namespace engine

void RegisterAppComponents(engine::ComponentRegistry& registry);

// Every component type the game's scenes and layouts name: the engine's, the UI kit's, the world's and
// the application frame's. What main registers, and so what a test or benchmark that starts the game does.
void RegisterGameComponents(engine::Resources& resources);
