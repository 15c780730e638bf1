#pragma once
// The rocket a jumping platform offers (its node "weaponRocket"): it spins and bobs under a light beam
// until a racer takes it; its direct child "warhead" is what gets thrown.
#include "engine/core/component.h"
#include "engine/core/object.h"

namespace engine {
class Node;
}

class Rocket : public engine::Component {
public:
    static constexpr const char* kEffectName = "RayLight";

    engine::Weak<engine::Node> warHead;
    engine::Weak<engine::Node> mLightBeam;

protected:
    void Awake() override;
};
