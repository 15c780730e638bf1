#pragma once
// Eases the race camera after its target on unscaled time, so it keeps pace in slow motion and pause;
// it follows only part of the target's sideways offset, which keeps the road's middle in view.
#include "engine/core/component.h"
#include "engine/core/mathx.h"
#include "engine/core/object.h"

namespace engine {
class Node;
}

class FollowCamera : public engine::Component {
public:
    float horizontalFactor = 0.1f;
    float smoothness = 8.f;
    engine::Weak<engine::Node> Target;
    engine::Vec3 mInitialOffset{0.f};

    // One easing step of `unscaledDt` seconds toward the wanted position.
    void Follow(float unscaledDt);

protected:
    void Awake() override;
    void LateUpdate() override;
};
