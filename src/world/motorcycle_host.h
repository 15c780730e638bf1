#pragma once
// The player's racer (group 0). The race scene writes its steering; it reads the road for tyre effects
// and slow zones, rams rivals and hits obstacles with events for the scene, and picks up boss rockets.
// The map takes it as the racer that wakes the track and measures progress.
#include <string>

#include "engine/core/event.h"
#include "engine/physics/physics_types.h"
#include "world/motorcycle.h"

namespace engine {
class Collider;
}

class MotorcycleHost : public Motorcycle, public engine::CollisionListener {
public:
    // A ramming below this squared closing speed is only a touch.
    static constexpr float kStrikeSpeedSquared = 16.f;
    static constexpr float kStrikeMaxSideways = 12.f;
    static constexpr float kStrikeMaxTargetShift = 1.5f;

    // The vehicle at its level, registered with the map as its host; none (logged) when the model is
    // not packaged. defaultTireEffectName is the theme's tyre effect on the ordinary road.
    static MotorcycleHost* Create(MotorcycleTemplate* row, int motorLevel, GameWorldMap* map,
                                  const std::string& defaultTireEffectName, bool enableStamp);

    void Play() override;
    void Stop() override;

    // The squared length of the push given to a rammed rival.
    engine::Event<float> onStrikeAI;
    engine::Event<> onHitObstacle;
    // The rocket pick-up touched (its trigger is switched off first, so it is taken once).
    engine::Event<engine::Collider*> onGetRocket;

    void OnCollisionEnter(const engine::Collision& collision) override;
    void OnTriggerEnter(engine::Collider* other) override;
};
