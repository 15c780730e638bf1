#pragma once
// An invisible volume on the obstacle layer that steers the rivals' look-ahead; it stops nothing.
#include "world/map_element.h"

class MapElementAirBlock : public MapElement {
public:
    static constexpr int kLayer = 18;

    MapElementType type() const override { return MapElementType::AirBlock; }
    std::string resPathPrefix() const override { return "Entities/MapElement/AirBlock/"; }
    void Serialize(const Json& entry) override;
    OrderedJson ToJson() const override;
    std::string TemplateFault() const override;
};
