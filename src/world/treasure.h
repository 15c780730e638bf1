#pragma once
// The treasure box of a rocket ramp's air time: it drops in ahead of the rider and follows it, a
// gunsight sweeps across it, and the rider's one throw either hits the box (the gunsight was within 1 of
// its middle) or flies past. Its entrance and sweep run on unscaled time, so they keep their pace in the
// slow motion; the warhead flies on game time.
#include <functional>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/object.h"
#include "engine/tween/tween.h"

namespace engine {
class Node;
}
class Player;

class Treasure : public engine::Component {
public:
    static constexpr const char* kPath = "Entities/MapElement/Treasure/Treasure";
    static constexpr float kWarheadSpeed = 12.f;
    static constexpr float kHitDistance = 2.f;
    // A miss ends once the warhead passes this far ahead of the box along the road...
    static constexpr float kMissZ = 6.f;
    // ...or, thrown any other way, after this many seconds of flight.
    static constexpr float kMissFlightSeconds = 3.f;

    // The treasure (no parent) following the rider; none (logged) when it is not packaged.
    static Treasure* Create(Player* player);

    // Throws the warhead at the box; the callback hears once whether it hit. A second throw while one
    // flies, or a throw of nothing, is refused: the second hears false at once.
    void BeAttacked(engine::Node* warhead, std::function<void(bool)> callback);
    // The box flies up and away; the treasure stops following.
    void Leave();
    bool hasHitTheTarget() const;

    engine::Event<> onEnterCompleted;
    engine::Weak<engine::Node> followTarget;
    engine::Weak<Player> player;
    engine::Node* box = nullptr;
    engine::Node* gunSight = nullptr;
    engine::Weak<engine::Node> warhead;

protected:
    void Awake() override;
    void Update() override;

private:
    void Finish(bool hit);
    static void HideRenderers(engine::Node* node);

    engine::Node* mWarheadRoot = nullptr;
    engine::Node* mWarheadRotate = nullptr;
    engine::TweenHandle mSweep;
    std::function<void(bool)> onAttackCompleted;
    bool mHit = false;
    float mFlight = 0.f;
};
