#pragma once
// The look of the scene beyond its objects: linear fog, the ambient light and the skybox material.
// Themes set these when a level starts.
#include <memory>

#include "engine/core/mathx.h"

namespace engine {

class Material;

enum class FogMode { Linear };

struct RenderSettings {
    bool fog = false;
    FogMode fogMode = FogMode::Linear;
    Color fogColor{0.5f, 0.5f, 0.5f, 1.f};
    // Distances from the camera where the fog starts and where it hides everything.
    float fogStartDistance = 0.f;
    float fogEndDistance = 300.f;
    Color ambientLight{0.35f, 0.35f, 0.4f, 1.f};
    // Drawn behind everything by cameras that clear to the skybox; none: their background colour.
    std::shared_ptr<Material> skybox;

    // 0 before the fog starts, 1 past its end; always 0 with the fog off.
    float FogAmount(float distance) const;
};

}  // namespace engine
