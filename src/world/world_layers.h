#pragma once
// Masks of named layers for the world code, from the engine's layer table: an unknown name adds no
// bit and is logged. Stands where the UI kit's name lookup will, with the same rule.
#include <initializer_list>
#include <string_view>

#include "engine/physics/physics_types.h"

namespace engine {
class Engine;
}

class WorldLayers {
public:
    // Layer numbers the world code uses directly.
    static constexpr int kWheel = 9;
    static constexpr int kRoad = 10;
    static constexpr int kRacer = 11;
    static constexpr int kGem = 12;
    static constexpr int kRibbon = 13;
    static constexpr int kWalker = 14;
    static constexpr int kRocket = 16;
    static constexpr int kGrenade = 17;
    static constexpr int kObstacle = 18;
    static constexpr int kSlowZone = 19;

    static engine::LayerMask NameToLayer(engine::Engine& engine,
                                         std::initializer_list<std::string_view> names);
};
