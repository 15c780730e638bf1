#pragma once
// Prefab and scene files name the renderer's components by these type names: "Camera", "Light",
// "MeshFilter", "MeshRenderer", "LineRenderer", "TrailRenderer", "ParticleSystem", "Vignette".
// Fields are listed in content/README.md.
namespace engine {

class ComponentRegistry;

void RegisterRenderComponents(ComponentRegistry& registry);

}  // namespace engine
