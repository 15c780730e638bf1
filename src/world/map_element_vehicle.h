#pragma once
// Crossing traffic: a car that drives along its heading once woken and brakes for what is ahead. A
// racer's body ramming it smashes it into loose parts, once.
#include <string>

#include "engine/core/event.h"
#include "engine/core/mathx.h"
#include "engine/core/object.h"
#include "engine/core/process_reset.h"
#include "engine/physics/physics_types.h"
#include "world/map_element.h"

namespace engine {
class Node;
class Rigidbody;
}  // namespace engine

class MapElementVehicle : public MapElement, public engine::CollisionListener {
public:
    // The brake test sees every layer but this one.
    static constexpr int kBrakeIgnoredLayer = 8;
    static constexpr float cBoxCastDistance = 8.f;
    static constexpr const char* kLightsName = "frontlights";
    static constexpr const char* kEffectName = "baozha";
    static constexpr float kPartMass = 16.f;
    static constexpr float kPartDrag = 0.3f;

    // A racer body smashed a car: the car (being destroyed) and the contact.
    static inline engine::ProcessEvent<MapElementVehicle*, const engine::Collision&> onBeStriked;

    MapElementVehicle();

    MapElementType type() const override { return MapElementType::Vehicle; }
    std::string resPathPrefix() const override { return "Entities/MapElement/Vehicle/"; }
    void Enter() override;
    void Serialize(const Json& entry) override;
    OrderedJson ToJson() const override;

    // Breaks one mesh part off as loose debris with a body of its own.
    void AddRigidbody(engine::Node* part);
    // The brake test's box in the world: its centre and half sizes (along the world axes).
    engine::Vec3 BoxCastWorldCenter() const;

    void OnCollisionEnter(const engine::Collision& collision) override;

    float MaxVelocity = 2.f;
    engine::Weak<engine::Rigidbody> mRigidbody;
    engine::Weak<engine::Node> mSelfTrans;
    engine::Vec3 mBoxCastCenter{0.f};
    engine::Vec3 mBoxCastSize{0.f};
    engine::Vec3 mCurrentVelocity{0.f};
    engine::Vec3 mInitEulerAngles{0.f};
    engine::LayerMask mMask = engine::kAllLayers;

protected:
    void Update() override;
    void FixedUpdate() override;

private:
    void Smash(const engine::Collision& collision);
};
