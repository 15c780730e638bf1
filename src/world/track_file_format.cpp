/*
 * Checks a parsed track document against tables of required keys and reads numbers out of it
 * afterwards. CheckDocument walks the segments, elements and shadow map, hands each key to
 * CheckKey and stops at the first fault, which it leaves in the caller's Fault. When a line index
 * is given, the number text in it takes part in the decision, because a parsed value no longer
 * shows how it was written. Real and Integer report no faults and fall back to 0, so their results
 * mean something only for entries that passed the checks.
 */
#include "world/track_file_format.h"

#include <cmath>
#include <limits>

#include <nlohmann/json.hpp>

#include "world/map_element_kinds.h"

const char* MapElementTypeName(MapElementType type) {
    const MapElementKind* kind = FindMapElementKind(type);
    return kind ? kind->name : "Unknown";
}

namespace track {
namespace {

using Json = nlohmann::json;
constexpr KeyKind R = KeyKind::Real;
constexpr KeyKind I = KeyKind::Integer;

constexpr Key kSegment[] = {{"path", KeyKind::Text}, {"posZ", I}, {"length", I}};
constexpr Key kShadowMap[] = {{"path", KeyKind::Text}, {"width", R}, {"height", R}, {"offset", R}};

// What the text or the document says a value is.
std::string Written(const Json& value, const JsonLineIndex::Entry* entry) {
    // The text as written comes first, so a message quotes the number the way it stands in the
    // file. Arrays and objects are only named, since dump() would print their whole content.
    if (entry && !entry->number.empty()) return entry->number;
    if (value.is_string()) return "the text " + value.dump();
    if (value.is_array()) return "an array";
    if (value.is_object()) return "an object";
    return value.dump();
}

// "12" is an integer here, while "12.0" and "1e3" are reals.
bool LooksReal(std::string_view number) {
    return number.find_first_of(".eE") != std::string_view::npos;
}

}  // namespace

std::span<const Key> ElementKeys(MapElementType type) {
    const MapElementKind* kind = FindMapElementKind(type);
    return kind ? kind->keys : std::span<const Key>(kPlanarKeys);
}

bool CheckKey(const Json& entry, const std::string& entryPath, const Key& key, const JsonLineIndex* lines,
              Fault& fault) {
    // The same string looks up the line index and names the fault, so it must keep the index's
    // spelling, such as "MapElements[12].pz".
    const std::string path = entryPath + "." + key.name;
    auto fail = [&](std::string what) {
        fault = {path, std::move(what)};
        return false;
    };
    auto it = entry.find(key.name);
    if (it == entry.end()) return fail("required, missing");
    const Json& value = *it;
    const JsonLineIndex::Entry* written = lines ? lines->Find(path) : nullptr;
    switch (key.kind) {
        case KeyKind::Text:
            if (value.is_string() && !value.get_ref<const std::string&>().empty()) return true;
            return fail("a resource path is required, found " + Written(value, written));
        case KeyKind::Integer:
            // Past 64 bits the parser keeps a number as a real, so the text decides where there is one.
            if (value.is_number_integer() && (!written || !LooksReal(written->number))) return true;
            return fail("an integer is required, found " + Written(value, written));
        case KeyKind::Real:
            // The parsed type alone is not enough: an integer of 30 digits is kept as a
            // floating-point value, and only its text shows that it has no decimal point.
            if (!value.is_number_float() || (written && !LooksReal(written->number)))
                return fail("a real is required, found " + Written(value, written));
            // 1e999 is written as a real but is no place on a track.
            if (const double d = value.get<double>();
                !std::isfinite(d) || std::fabs(d) > std::numeric_limits<float>::max())
                return fail("a finite real is required, found " + Written(value, written));
            return true;
    }
    return false;
}

bool CheckDocument(const Json& document, const JsonLineIndex* lines, Fault& fault) {
    auto fail = [&](std::string path, std::string what) {
        fault = {std::move(path), std::move(what)};
        return false;
    };
    // Tested first, since a lookup in something that is no object finds nothing and would be
    // reported as missing MapSegments.
    if (!document.is_object()) return fail("", "the track file is not an object");
    auto segments = document.find("MapSegments");
    if (segments == document.end()) return fail("MapSegments", "required, missing");
    if (!segments->is_array()) return fail("MapSegments", "an array is required");
    if (segments->empty()) return fail("MapSegments", "at least one segment is required, found none");
    for (size_t i = 0; i < segments->size(); ++i) {
        const std::string path = "MapSegments[" + std::to_string(i) + "]";
        const Json& entry = (*segments)[i];
        if (!entry.is_object()) return fail(path, "an object is required");
        for (const Key& key : kSegment)
            if (!CheckKey(entry, path, key, lines, fault)) return false;
        // Recycling moves the road on by each length; one that is not positive would never lay enough.
        if (Integer(entry, "length") <= 0)
            return fail(path + ".length", "a length above 0 is required, found " + entry["length"].dump());
    }
    auto elements = document.find("MapElements");
    if (elements == document.end()) return fail("MapElements", "required, missing");
    // Unlike the segments, the elements may be an empty array: a road with nothing on it is valid.
    if (!elements->is_array()) return fail("MapElements", "an array is required");
    for (size_t i = 0; i < elements->size(); ++i) {
        const std::string path = "MapElements[" + std::to_string(i) + "]";
        const Json& entry = (*elements)[i];
        if (!entry.is_object()) return fail(path, "an object is required");
        if (!CheckKey(entry, path, {"path", KeyKind::Text}, lines, fault)) return false;
    }
    auto shadow = document.find("ShadowMap");
    // The shadow map may be left out, but once the key is there all four of its values are
    // required. A null counts as there and is refused.
    if (shadow != document.end()) {
        if (!shadow->is_object()) return fail("ShadowMap", "an object is required");
        for (const Key& key : kShadowMap)
            if (!CheckKey(*shadow, "ShadowMap", key, lines, fault)) return false;
    }
    return true;
}

float Real(const Json& entry, std::string_view key) {
    auto it = entry.find(key);
    if (it == entry.end() || !it->is_number()) return 0.f;
    const double d = it->get<double>();
    // Converting a double beyond the range of float is undefined, so such a value gives 0 instead.
    // A number written as an integer is accepted: 12 reads as 12.
    return std::isfinite(d) && std::fabs(d) <= std::numeric_limits<float>::max() ? static_cast<float>(d)
                                                                                 : 0.f;
}

int32_t Integer(const Json& entry, std::string_view key) {
    auto it = entry.find(key);
    if (it == entry.end()) return 0;
    // is_number_integer also holds for unsigned values, so these are taken first and read in their
    // own type. Going through unsigned types makes the cut to 32 bits well defined: 4294967297
    // becomes 1 and -1 stays -1. A real such as 3.0 gives 0.
    if (it->is_number_unsigned()) return static_cast<int32_t>(static_cast<uint32_t>(it->get<uint64_t>()));
    if (it->is_number_integer())
        return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(it->get<int64_t>())));
    return 0;
}

}  // namespace track
