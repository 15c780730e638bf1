#pragma once
// Prefab and scene files name the sound, animation and video components by these type names:
// "AudioSource", "AudioListener", "Animator", "SkeletalAnimation2D", "VideoPlayer".
namespace engine {

class ComponentRegistry;

void RegisterMediaComponents(ComponentRegistry& registry);

}  // namespace engine
