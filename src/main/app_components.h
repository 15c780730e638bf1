#pragma once
// The application frame's component types, by the names its scenes and layouts use.
namespace engine {
class ComponentRegistry;
}

void RegisterAppComponents(engine::ComponentRegistry& registry);
