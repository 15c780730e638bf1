#pragma once
// A ramp that launches a racer whose front wheel reaches it. A template with a direct child
// "weaponRocket" offers a rocket, made when the platform is woken: one never woken carries none.
#include "engine/core/object.h"
#include "world/map_element.h"

class Rocket;

class MapElementJumpingPlatform : public MapElement {
public:
    MapElementType type() const override { return MapElementType::JumpingPlatform; }
    std::string resPathPrefix() const override { return "Entities/MapElement/Accelerator/"; }
    void Enter() override;

    engine::Weak<Rocket> rocket;
};
