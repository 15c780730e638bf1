#pragma once
// A patch that drags a racer's rear wheel; its values come with the template.
#include "world/map_element.h"

class MapElementSlowZone : public MapElement {
public:
    MapElementType type() const override { return MapElementType::SlowZone; }
    std::string resPathPrefix() const override { return "Entities/MapElement/SlowZone/"; }
    std::string ITOEffectName;
    std::string TriggerSoundKey;
    float drag = 0.5f;

    // Never removed during the race.
    float refz() const override { return 999999.f; }
};
