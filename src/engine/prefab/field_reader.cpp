/*
 * Reads typed values out of one JSON object and reports what does not fit. The Read overloads
 * fetch their value through Take, which notes the key as used, then convert it or go through
 * Wrong, which logs and counts an error. ReportUnused compares the object with those notes, so it
 * belongs after the last Read. A false result means either an absent field, which is silent, or a
 * wrong one, which is logged.
 */
#include "engine/prefab/field_reader.h"

#include <climits>

#include <cmath>

#include <nlohmann/json.hpp>

#include "engine/core/log.h"
#include "engine/resources/json_values.h"

namespace engine {

FieldReader::FieldReader(const nlohmann::json& fields, std::string where)
    : fields_(fields), where_(std::move(where)) {}

// Leaves the key unmarked, so a field that is only asked about still counts as unknown in
// ReportUnused.
bool FieldReader::Has(std::string_view key) const {
    return fields_.is_object() && fields_.contains(key);
}

// The key is marked before its value is checked, so a field of the wrong type is reported once as
// an error and not again as unknown. If the fields are not a JSON object, each one simply counts
// as absent.
const nlohmann::json* FieldReader::Take(std::string_view key) {
    if (!fields_.is_object()) return nullptr;
    auto it = fields_.find(key);
    if (it == fields_.end()) return nullptr;
    used_.emplace(key);
    return &*it;
}

void FieldReader::Error(std::string_view key, std::string_view message) {
    ++errors_;
    LOG_ERROR("prefab") << where_ << ": field '" << key << "' " << message;
}

// Returns false at all times, so that a caller can log and fail in a single return expression.
bool FieldReader::Wrong(std::string_view key, const char* expected, const nlohmann::json& got) {
    Error(key, std::string("should be ") + expected + ", not " + json::TypeName(got) + "; default kept");
    return false;
}

bool FieldReader::ReadString(std::string_view key, std::string& out, const char* expected) {
    const nlohmann::json* v = Take(key);
    if (!v) return false;
    if (!v->is_string()) return Wrong(key, expected, *v);
    out = v->get<std::string>();
    return true;
}

bool FieldReader::Read(std::string_view key, bool& out) {
    const nlohmann::json* v = Take(key);
    if (!v) return false;
    if (!v->is_boolean()) return Wrong(key, "true or false", *v);
    out = v->get<bool>();
    return true;
}

bool FieldReader::Read(std::string_view key, int& out) {
    const nlohmann::json* v = Take(key);
    if (!v) return false;
    // This test has to come first, because is_number_integer is also true for unsigned values.
    // Comparing as uint64_t before the cast keeps large values from wrapping: 3000000000 is above
    // 2147483647 and is refused.
    if (v->is_number_unsigned()) {
        uint64_t n = v->get<uint64_t>();
        if (n > static_cast<uint64_t>(INT32_MAX)) return Wrong(key, "a whole number in range", *v);
        out = static_cast<int>(n);
        return true;
    }
    if (v->is_number_integer()) {
        long long n = v->get<long long>();
        if (n < INT32_MIN || n > INT32_MAX) return Wrong(key, "a whole number in range", *v);
        out = static_cast<int>(n);
        return true;
    }
    if (v->is_number_float()) {
        double d = v->get<double>();
        // A number written with a fraction part passes if it is whole: 3.0 gives 3, while 2.5
        // falls through to the error. The range is checked before the cast, as converting an
        // out-of-range double to int is undefined.
        if (std::isfinite(d) && d == std::floor(d) && std::fabs(d) <= INT32_MAX) {
            out = static_cast<int>(d);
            return true;
        }
    }
    return Wrong(key, "a whole number", *v);
}

bool FieldReader::Read(std::string_view key, float& out) {
    const nlohmann::json* v = Take(key);
    if (!v) return false;
    // Wrong runs only when the conversion fails, and its false then becomes the result.
    return json::ToFloat(*v, out) || Wrong(key, "a number", *v);
}

bool FieldReader::Read(std::string_view key, std::string& out) {
    return ReadString(key, out, "a string");
}

bool FieldReader::Read(std::string_view key, Vec2& out) {
    const nlohmann::json* v = Take(key);
    // An absent field stops at the null test without a message. The overloads below for the other
    // vectors, colours and rotations follow the same pattern.
    return v && (json::ToVec2(*v, out) || Wrong(key, "[x, y]", *v));
}

bool FieldReader::Read(std::string_view key, Vec3& out) {
    const nlohmann::json* v = Take(key);
    return v && (json::ToVec3(*v, out) || Wrong(key, "[x, y, z]", *v));
}

bool FieldReader::Read(std::string_view key, Vec4& out) {
    const nlohmann::json* v = Take(key);
    return v && (json::ToVec4(*v, out) || Wrong(key, "[x, y, z, w]", *v));
}

bool FieldReader::Read(std::string_view key, Color& out) {
    const nlohmann::json* v = Take(key);
    return v && (json::ToColor(*v, out) || Wrong(key, "a colour ([r, g, b, a] or \"#RRGGBBAA\")", *v));
}

bool FieldReader::Read(std::string_view key, Quat& out) {
    const nlohmann::json* v = Take(key);
    return v && (json::ToRotation(*v, out) || Wrong(key, "Euler angles [x, y, z] or a quaternion", *v));
}

bool FieldReader::Read(std::string_view key, std::vector<std::string>& out) {
    const nlohmann::json* v = Take(key);
    if (!v) return false;
    // Collected aside and moved over only at the end, so one bad element refuses the whole list
    // and leaves out as it was: ["a", 5] does not yield a list holding just "a".
    std::vector<std::string> got;
    if (!v->is_array()) return Wrong(key, "a list of strings", *v);
    for (const auto& e : *v) {
        if (!e.is_string()) return Wrong(key, "a list of strings", *v);
        got.push_back(e.get<std::string>());
    }
    out = std::move(got);
    return true;
}

bool FieldReader::Read(std::string_view key, std::vector<float>& out) {
    const nlohmann::json* v = Take(key);
    if (!v) return false;
    // Filled separately for the same reason as the list of strings.
    std::vector<float> got;
    if (!v->is_array()) return Wrong(key, "a list of numbers", *v);
    for (const auto& e : *v) {
        float f;
        if (!json::ToFloat(e, f)) return Wrong(key, "a list of numbers", *v);
        got.push_back(f);
    }
    out = std::move(got);
    return true;
}

bool FieldReader::Read(std::string_view key, std::vector<int>& out) {
    const nlohmann::json* v = Take(key);
    if (!v) return false;
    std::vector<int> got;
    if (!v->is_array()) return Wrong(key, "a list of whole numbers", *v);
    for (const auto& e : *v) {
        // Stricter than the single int above: a list element written as 3.0 is refused.
        if (!e.is_number_integer()) return Wrong(key, "a list of whole numbers", *v);
        long long n = e.get<long long>();
        if (n < INT_MIN || n > INT_MAX) return Wrong(key, "a list of whole numbers in the int range", *v);
        got.push_back(static_cast<int>(n));
    }
    out = std::move(got);
    return true;
}

// Warns about fields nobody read, which is how a misspelt name shows up: if "size" was read and
// the object also holds "colr", only "colr" is named. Keys in ignored are passed over, for fields
// the caller handles elsewhere. These warnings do not add to the error count.
void FieldReader::ReportUnused(std::initializer_list<std::string_view> ignored) {
    if (!fields_.is_object()) return;
    for (const auto& [key, value] : fields_.items()) {
        if (used_.count(key)) continue;
        bool skip = false;
        for (std::string_view i : ignored)
            skip = skip || i == key;
        if (!skip) LOG_WARN("prefab") << where_ << ": unknown field '" << key << "'; ignored";
    }
}

}  // namespace engine
