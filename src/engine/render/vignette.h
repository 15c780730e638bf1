#pragma once
// A post effect on the camera of its node: darkened edges (intensity), a blur towards the edges (blur
// sets where it starts, blurSpread how far it reaches) and colour fringes (chromaticAberration). All
// zero shows the picture as it is; disabling the component takes the effect away.
#include "engine/core/component.h"
#include "engine/core/mathx.h"

namespace engine {

class Vignette : public Component {
public:
    float intensity = 0.f;
    float blur = 0.f;
    float blurSpread = 0.f;
    float chromaticAberration = 0.f;
    Color color = Color::Black();

    // Something to draw: enabled with any part above 0.
    bool isVisible() const {
        return isActiveAndEnabled() && (intensity > 0.f || blurSpread > 0.f || chromaticAberration > 0.f);
    }
};

}  // namespace engine
