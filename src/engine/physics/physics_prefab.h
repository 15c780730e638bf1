#pragma once
// Prefab and scene files name the physics components by these type names: "Rigidbody",
// "BoxCollider", "SphereCollider", "CapsuleCollider", "MeshCollider", "WheelCollider".
namespace engine {

class ComponentRegistry;

void RegisterPhysicsComponents(ComponentRegistry& registry);

}  // namespace engine
