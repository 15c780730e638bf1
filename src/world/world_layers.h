#pragma once
// The collision layers the world code uses by number; masks by name come from ZPUtils::NameToLayer.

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
};
