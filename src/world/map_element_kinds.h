#pragma once
// Every kind of track element in one table: its number in the track data, its name, the keys of its
// entry besides "path", and how templates get its component ("MapElement" + name). A new kind is a
// value of MapElementType, its class, and one row.
#include <span>
#include <string>

#include "world/map_element_type.h"
#include "world/track_file_format.h"

namespace engine {
class ComponentRegistry;
}

struct MapElementKind {
    MapElementType type;
    const char* name;
    std::span<const track::Key> keys;
    void (*registration)(engine::ComponentRegistry& registry, const std::string& component);

    std::string ComponentName() const { return std::string("MapElement") + name; }
};

// In the order of the kinds' numbers: row i is the kind numbered i.
std::span<const MapElementKind> MapElementKinds();
// Null for a number no kind has.
const MapElementKind* FindMapElementKind(MapElementType type);
// Registers every kind's component.
void RegisterMapElementKinds(engine::ComponentRegistry& registry);
