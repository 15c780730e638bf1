#pragma once
// A speed ribbon: a surface on the ribbon layer that boosts a racer whose rear wheel touches it.
#include "world/map_element.h"

class MapElementAccelerator : public MapElement {
public:
    MapElementType type() const override { return MapElementType::Accelerator; }
    std::string resPathPrefix() const override { return "Entities/MapElement/Accelerator/"; }
};
