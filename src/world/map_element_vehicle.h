#pragma once
// Crossing traffic: a car that drives along its heading once woken and brakes for what is ahead.
#include "engine/core/mathx.h"
#include "engine/physics/physics_types.h"
#include "world/map_element.h"

class MapElementVehicle : public MapElement {
public:
    // The brake test sees every layer but this one.
    static constexpr int kBrakeIgnoredLayer = 8;
    static constexpr float cBoxCastDistance = 8.f;

    MapElementType type() const override { return MapElementType::Vehicle; }
    std::string resPathPrefix() const override { return "Entities/MapElement/Vehicle/"; }
    void Serialize(const Json& entry) override;
    OrderedJson ToJson() const override;

    float MaxVelocity = 2.f;
    engine::Vec3 mInitEulerAngles{0.f};
    engine::LayerMask mMask = engine::kAllLayers & ~(engine::LayerMask(1) << kBrakeIgnoredLayer);
};
