#pragma once
// The rocket a jumping platform offers (its node "weaponRocket"): it spins and bobs under a light beam
// until a racer takes it; its direct child "warhead" is what gets thrown.
#include "engine/core/component.h"
#include "engine/core/object.h"

namespace engine {
class Node;
}
class Player;

class Rocket : public engine::Component {
public:
    static constexpr const char* kEffectName = "RayLight";

    engine::Weak<engine::Node> warHead;
    engine::Weak<engine::Node> mLightBeam;

    // Onto the rider's rocket mount ("weaponRocket"): the idle spin and bob stop, the rocket settles to
    // the mount's pose in 0.15 s and the light beam goes. Without a rider or mount it stays where it is.
    Rocket* AppendToPlayer(Player* player);

protected:
    void Awake() override;
};
