#pragma once
// A gem the player's racer picks up; it floats at its own height.
#include "engine/core/event.h"
#include "world/map_element.h"

class MapElementGem : public MapElement {
public:
    static constexpr int kLayer = 12;

    // One for all gems: the player's racer took one.
    static inline engine::Event<> onHostGetted;

    MapElementType type() const override { return MapElementType::Gem; }
    std::string resPathPrefix() const override { return "Entities/MapElement/Treasure/"; }
    void Serialize(const Json& entry) override;
    OrderedJson ToJson() const override;
    std::string TemplateFault() const override;
};
