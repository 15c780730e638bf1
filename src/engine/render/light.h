#pragma once
// A light. The simple lit shaders take the first enabled directional light: it shines along its node's
// forward, with the scene's ambient light filling the shade.
#include "engine/core/component.h"
#include "engine/core/mathx.h"

namespace engine {

enum class LightType { Directional };

class Light : public Component {
public:
    LightType type = LightType::Directional;
    Color color = Color::White();
    float intensity = 1.f;

    Vec3 direction() const;

protected:
    void OnEnable() override;
    void OnDisable() override;
};

}  // namespace engine
