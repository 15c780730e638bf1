#pragma once
// A boss's grenade: an effect that rolls on a slippery sphere (layer 17). It bursts on the first racer it
// touches, hurting it once; the first other thing it touches takes its bounce and its forward speed, so
// it rolls back along the road toward the racers. It bursts on its own once its boss is gone.
#include "engine/core/component.h"
#include "engine/core/mathx.h"
#include "engine/core/object.h"
#include "engine/physics/physics_types.h"

namespace engine {
class Node;
}
class Boss;

class Grenade : public engine::Component, public engine::CollisionListener {
public:
    static constexpr const char* kMaterialPath = "Physic Material/slippy";
    static constexpr float kThrowImpulse = 32.f;

    // The effect of that name (destroyed after 5 s) as a grenade of the boss, thrown from `from`, `ahead`
    // along its forward; its particles simulate relative to followNode. None when the effect is missing.
    static Grenade* Throw(const char* effectName, Boss* boss, engine::Node* from, float ahead,
                          engine::Node* followNode);

    engine::Weak<Boss> boss;
    int ATK = 0;
    bool hitGround() const { return mHitGround; }
    bool exploded() const { return mExploded; }

    void OnCollisionEnter(const engine::Collision& collision) override;

protected:
    void Awake() override;
    void Update() override;

private:
    void Explode(engine::Node* parent, const engine::Vec3& at);

    bool mHitGround = false;
    bool mExploded = false;
};
