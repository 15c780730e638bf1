#pragma once
// The rules of a track file that the world map reads: which keys each entry needs and of which number
// kind. Integers are written without a decimal point or exponent, reals always with one ("12.0"). A
// file is checked whole before anything of it is built, and a fault names the entry and its line:
// "line 37: MapElements[12].pz: a real is required, found 12".
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "world/json_line_index.h"
#include "world/map_element_type.h"

namespace track {

enum class KeyKind { Text, Integer, Real };

struct Key {
    const char* name;
    KeyKind kind;
};

// The keys of an element that lies flat on the road; also what a number no kind has is checked for.
inline constexpr Key kPlanarKeys[] = {{"px", KeyKind::Real}, {"pz", KeyKind::Real}};

// The keys of an element of that kind besides "path".
std::span<const Key> ElementKeys(MapElementType type);

// A fault: the entry or value it is about ("MapElements[12].pz") and what is wrong with it.
struct Fault {
    std::string path;
    std::string what;
};

// Checks one value of an entry. lines (may be none) holds the text the document came from, which decides
// the number kinds exactly.
bool CheckKey(const nlohmann::json& entry, const std::string& entryPath, const Key& key,
              const JsonLineIndex* lines, Fault& fault);
// The whole document apart from what depends on the templates: the top-level keys, every segment, the
// "path" of every element and the shadow map.
bool CheckDocument(const nlohmann::json& document, const JsonLineIndex* lines, Fault& fault);

// Reading checked values.
float Real(const nlohmann::json& entry, std::string_view key);
// 64-bit values keep their low 32 bits.
int32_t Integer(const nlohmann::json& entry, std::string_view key);

}  // namespace track
