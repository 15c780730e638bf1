#pragma once
// The 32 named collision layers and which pairs of them collide. The game's table is content
// ("Physics/Layers"); its form:
//   { "layers": { "10": "Road", ... },
//     "collidesOnlyWith": { "Wheel": ["Road", ...], ... } }
// A layer not listed under "collidesOnlyWith" collides with every layer; a listed one only with
// the layers it names. A pair collides when both of its layers allow the other.
#include <array>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "engine/physics/physics_types.h"

namespace engine {

class LayerTable {
public:
    static constexpr int kLayerCount = 32;

    // No names, every pair collides.
    LayerTable();

    // Only "Default" at 0, every pair colliding: for engines without content.
    static const LayerTable& BuiltIn();
    // Reads an authored table; one that cannot be read gives the built-in table, with a log line
    // naming `where`. Unknown names and bad indices inside it are logged and skipped.
    static LayerTable FromJson(std::string_view text, std::string_view where);

    // -1 for a name no layer has (logged).
    int NameToLayer(std::string_view name) const;
    // Empty for an unnamed layer or one out of range.
    const std::string& LayerToName(int layer) const;
    // Bits of the named layers; unknown names add nothing (logged).
    LayerMask GetMask(std::initializer_list<std::string_view> names) const;
    LayerMask GetMask(const std::vector<std::string>& names) const;

    // False for layers out of range.
    bool Collide(int a, int b) const;
    // The layers that `layer` collides with; empty out of range.
    LayerMask CollisionMask(int layer) const;
    // Both directions at once.
    void SetCollision(int a, int b, bool collide);

    bool operator==(const LayerTable&) const = default;

private:
    int NameToLayerQuiet(std::string_view name) const;

    std::array<std::string, kLayerCount> names_;
    std::array<LayerMask, kLayerCount> rows_;
};

}  // namespace engine
