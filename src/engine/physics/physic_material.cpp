/*
 * Turns JSON text into a surface material and works out the single value two touching surfaces
 * share. Reading is strict about the document and lenient about its fields: text that is no object
 * yields nothing, while a bad field costs only a warning and leaves that member at its default.
 * The combining half keeps no state and needs only the two values and their rules.
 */
#include "engine/physics/physic_material.h"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>

#include "engine/core/log.h"
#include "engine/resources/json_values.h"

namespace engine {

namespace {

// The match is exact, case included: "minimum" gives nullopt, which ReadCombine reports as
// unknown.
std::optional<PhysicMaterial::Combine> CombineByName(const std::string& name) {
    using C = PhysicMaterial::Combine;
    if (name == "Average") return C::Average;
    if (name == "Minimum") return C::Minimum;
    if (name == "Multiply") return C::Multiply;
    if (name == "Maximum") return C::Maximum;
    return std::nullopt;
}

// A value that is missing keeps the default; one of the wrong kind or out of range is logged.
void ReadNumber(const nlohmann::json& doc, const char* key, float lo, float hi, float& out,
                std::string_view where) {
    // The const operator[] of nlohmann::json must not be used with a missing key, so this test has
    // to come first.
    if (!doc.contains(key)) return;
    const auto& v = doc[key];
    if (!v.is_number() || !std::isfinite(v.get<double>())) {
        LOG_WARN("physics") << where << ": '" << key << "' is not a number; keeping " << out;
        return;
    }
    // A finite number outside the range moves to the nearer bound: a bounciness of 1.5 is stored
    // as 1.
    out = std::clamp(v.get<float>(), lo, hi);
}

void ReadCombine(const nlohmann::json& doc, const char* key, PhysicMaterial::Combine& out,
                 std::string_view where) {
    if (!doc.contains(key)) return;
    const auto& v = doc[key];
    // A value that is no string takes the same path as an unknown name, and dump() can print
    // either.
    auto rule = v.is_string() ? CombineByName(v.get<std::string>()) : std::nullopt;
    if (!rule) {
        LOG_WARN("physics") << where << ": unknown '" << key << "' " << v.dump() << "; keeping the default";
        return;
    }
    out = *rule;
}

}  // namespace

std::optional<PhysicMaterial> PhysicMaterial::FromJson(std::string_view text, std::string_view where) {
    nlohmann::json doc;
    std::string error;
    if (!json::Parse(text, doc, error) || !doc.is_object()) {
        LOG_ERROR("physics") << "physics material " << where << " is not a JSON object"
                             << (error.empty() ? "" : ": ") << error;
        return std::nullopt;
    }
    PhysicMaterial m;
    m.name = std::string(where);
    ReadNumber(doc, "friction", 0.f, 1e6f, m.friction, where);
    ReadNumber(doc, "bounciness", 0.f, 1.f, m.bounciness, where);
    ReadCombine(doc, "frictionCombine", m.frictionCombine, where);
    ReadCombine(doc, "bounceCombine", m.bounceCombine, where);
    return m;
}

float PhysicMaterial::CombineValues(float a, Combine ruleA, float b, Combine ruleB) {
    // The larger enumerator wins, so the order of the enum is the order of strength. Friction 0.6
    // with Average against 0.1 with Minimum uses Minimum and gives 0.1, whichever side comes
    // first.
    switch (std::max(ruleA, ruleB)) {
        case Combine::Average:
            return (a + b) * 0.5f;
        case Combine::Minimum:
            return std::min(a, b);
        case Combine::Multiply:
            return a * b;
        case Combine::Maximum:
            return std::max(a, b);
    }
    return (a + b) * 0.5f;
}

}  // namespace engine
