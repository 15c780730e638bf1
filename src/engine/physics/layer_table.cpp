/*
 * Keeps layer names and a matrix of collision bits, one 32-bit row per layer. Reading a table
 * starts with every pair colliding, fills in the names, then clears bits for the restricted
 * layers, so names must be complete before the rows are resolved. Changes to the matrix after
 * construction go through SetCollision, which writes both halves and so keeps it symmetric.
 */
#include "engine/physics/layer_table.h"

#include <nlohmann/json.hpp>

#include "engine/core/log.h"
#include "engine/resources/json_values.h"

namespace engine {

namespace {

constexpr bool InRange(int layer) {
    return layer >= 0 && layer < LayerTable::kLayerCount;
}
constexpr LayerMask Bit(int layer) {
    return LayerMask(1) << layer;
}

// The engine names only its default layer; a game's layers are its content.
constexpr const char* kBuiltInTable = R"({"layers": {"0": "Default"}})";

// Also compared in FromJson to recognise the built-in text, so BuiltIn must pass this same value.
constexpr std::string_view kBuiltInWhere = "built-in layer table";
// LayerToName returns a reference, so it needs a lasting empty string for layers out of range.
const std::string kNoName;

}  // namespace

LayerTable::LayerTable() {
    rows_.fill(kAllLayers);
}

// Built on the first call and shared afterwards.
const LayerTable& LayerTable::BuiltIn() {
    static const LayerTable table = FromJson(kBuiltInTable, kBuiltInWhere);
    return table;
}

LayerTable LayerTable::FromJson(std::string_view text, std::string_view where) {
    nlohmann::json doc;
    std::string error;
    if (!json::Parse(text, doc, error) || !doc.is_object() || !doc.contains("layers") ||
        !doc["layers"].is_object()) {
        LOG_ERROR("physics") << "layer table " << where << " is not a readable table"
                             << (error.empty() ? "" : " (" + error + ")") << "; using the built-in one";
        // The built-in text cannot fall back on itself.
        return where == kBuiltInWhere ? LayerTable() : BuiltIn();
    }
    LayerTable t;
    for (const auto& [key, value] : doc["layers"].items()) {
        int index = -1;
        try {
            size_t used = 0;
            // stoi throws on text without a leading number or on overflow, and stops at the first
            // character that doesn't fit. For "10x" it gives 10 with used = 2 of 3 characters, so
            // the key is refused.
            index = std::stoi(key, &used);
            if (used != key.size()) index = -1;
        } catch (...) {
            index = -1;
        }
        if (!InRange(index) || !value.is_string() || value.get<std::string>().empty()) {
            LOG_WARN("physics") << where << ": skipping layer entry '" << key << "'";
            continue;
        }
        std::string name = value.get<std::string>();
        // The json object iterates its keys in string order, so "first" is not the lowest number:
        // a name given to both "2" and "10" stays with layer 10.
        if (t.NameToLayerQuiet(name) >= 0) {
            LOG_WARN("physics") << where << ": layer name '" << name << "' used twice; keeping the first";
            continue;
        }
        t.names_[size_t(index)] = std::move(name);
    }
    if (doc.contains("collidesOnlyWith")) {
        const auto& only = doc["collidesOnlyWith"];
        if (!only.is_object()) {
            LOG_WARN("physics") << where << ": 'collidesOnlyWith' is not an object; every pair collides";
        } else {
            for (const auto& [name, list] : only.items()) {
                int layer = t.NameToLayerQuiet(name);
                if (layer < 0 || !list.is_array()) {
                    LOG_WARN("physics") << where << ": skipping collision row '" << name << "'";
                    continue;
                }
                // Starts empty, so just the listed layers are kept. {"Wheel": ["Road"]} clears
                // every other pair of Wheel, including Wheel with itself, and an empty list leaves
                // it colliding with nothing. Rows only ever clear bits, so their order doesn't
                // matter, and a pair survives only if no row removes it.
                LayerMask row = 0;
                for (const auto& other : list) {
                    int o = other.is_string() ? t.NameToLayerQuiet(other.get<std::string>()) : -1;
                    if (o < 0) {
                        LOG_WARN("physics")
                            << where << ": row '" << name << "' names an unknown layer " << other.dump();
                        continue;
                    }
                    row |= Bit(o);
                }
                // A restricted row also takes the other side's bit away, so the matrix stays symmetric.
                for (int o = 0; o < kLayerCount; ++o)
                    if (!(row & Bit(o))) t.SetCollision(layer, o, false);
            }
        }
    }
    return t;
}

int LayerTable::NameToLayerQuiet(std::string_view name) const {
    // Unnamed layers hold empty strings, so an empty name would otherwise match the first of them.
    if (name.empty()) return -1;
    for (int i = 0; i < kLayerCount; ++i)
        if (names_[size_t(i)] == name) return i;
    return -1;
}

int LayerTable::NameToLayer(std::string_view name) const {
    int layer = NameToLayerQuiet(name);
    if (layer < 0) LOG_WARN("physics") << "no collision layer is named '" << name << "'";
    return layer;
}

const std::string& LayerTable::LayerToName(int layer) const {
    return InRange(layer) ? names_[size_t(layer)] : kNoName;
}

// Layers 0 and 10 give 0x401. An unknown name is left out rather than shifted by -1.
LayerMask LayerTable::GetMask(std::initializer_list<std::string_view> names) const {
    LayerMask mask = 0;
    for (std::string_view n : names)
        if (int layer = NameToLayer(n); layer >= 0) mask |= Bit(layer);
    return mask;
}

LayerMask LayerTable::GetMask(const std::vector<std::string>& names) const {
    LayerMask mask = 0;
    for (const std::string& n : names)
        if (int layer = NameToLayer(n); layer >= 0) mask |= Bit(layer);
    return mask;
}

bool LayerTable::Collide(int a, int b) const {
    // The range checks come first because they guard both the array index and the shift in Bit.
    return InRange(a) && InRange(b) && (rows_[size_t(a)] & Bit(b)) != 0;
}

LayerMask LayerTable::CollisionMask(int layer) const {
    return InRange(layer) ? rows_[size_t(layer)] : 0;
}

void LayerTable::SetCollision(int a, int b, bool collide) {
    // A bad index changes neither row.
    if (!InRange(a) || !InRange(b)) {
        LOG_WARN("physics") << "collision setting for layers " << a << " and " << b << " out of range 0..31";
        return;
    }
    if (collide) {
        rows_[size_t(a)] |= Bit(b);
        rows_[size_t(b)] |= Bit(a);
    } else {
        rows_[size_t(a)] &= ~Bit(b);
        rows_[size_t(b)] &= ~Bit(a);
    }
}

}  // namespace engine
