#include "engine/resources/json_values.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace engine::json {

namespace {

bool Numbers(const Json& j, float* out, size_t count) {
    if (!j.is_array() || j.size() != count) return false;
    for (size_t i = 0; i < count; ++i)
        if (!ToFloat(j[i], out[i])) return false;
    return true;
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

bool ToFloat(const Json& j, float& out) {
    if (!j.is_number()) return false;
    double v = j.get<double>();
    // Beyond the float range the conversion itself is undefined.
    if (!std::isfinite(v) || std::fabs(v) > static_cast<double>(std::numeric_limits<float>::max()))
        return false;
    out = static_cast<float>(v);
    return true;
}

bool ToVec2(const Json& j, Vec2& out) {
    float v[2];
    if (!Numbers(j, v, 2)) return false;
    out = Vec2(v[0], v[1]);
    return true;
}

bool ToVec3(const Json& j, Vec3& out) {
    float v[3];
    if (!Numbers(j, v, 3)) return false;
    out = Vec3(v[0], v[1], v[2]);
    return true;
}

bool ToVec4(const Json& j, Vec4& out) {
    float v[4];
    if (!Numbers(j, v, 4)) return false;
    out = Vec4(v[0], v[1], v[2], v[3]);
    return true;
}

bool ToColor(const Json& j, Color& out) {
    if (j.is_string()) {
        const std::string& s = j.get_ref<const std::string&>();
        if ((s.size() != 7 && s.size() != 9) || s[0] != '#') return false;
        float c[4] = {1, 1, 1, 1};
        for (size_t i = 0; i < (s.size() - 1) / 2; ++i) {
            int hi = HexDigit(s[1 + i * 2]), lo = HexDigit(s[2 + i * 2]);
            if (hi < 0 || lo < 0) return false;
            c[i] = static_cast<float>(hi * 16 + lo) / 255.f;
        }
        out = Color(c[0], c[1], c[2], c[3]);
        return true;
    }
    float v[4] = {1, 1, 1, 1};
    if (!j.is_array() || (j.size() != 3 && j.size() != 4)) return false;
    for (size_t i = 0; i < j.size(); ++i)
        if (!ToFloat(j[i], v[i])) return false;
    out = Color(v[0], v[1], v[2], v[3]);
    return true;
}

bool ToRotation(const Json& j, Quat& out) {
    Vec3 e;
    if (ToVec3(j, e)) {
        out = math::Euler(e);
        return true;
    }
    Vec4 q;
    if (!ToVec4(j, q)) return false;
    Quat r(q.w, q.x, q.y, q.z);
    float len = glm::length(r);
    if (len < 1e-6f) return false;
    out = r / len;
    return true;
}

bool Parse(std::string_view text, Json& out, std::string& error) {
    try {
        out = Json::parse(text.begin(), text.end());
        return true;
    } catch (const Json::parse_error& e) {
        size_t upTo = std::min<size_t>(e.byte, text.size());
        long line = 1 + std::count(text.begin(), text.begin() + static_cast<long>(upTo), '\n');
        error = "line " + std::to_string(line) + ": " + e.what();
        return false;
    }
}

const char* TypeName(const Json& j) {
    switch (j.type()) {
        case Json::value_t::null:
            return "null";
        case Json::value_t::boolean:
            return "a boolean";
        case Json::value_t::number_integer:
        case Json::value_t::number_unsigned:
        case Json::value_t::number_float:
            return "a number";
        case Json::value_t::string:
            return "a string";
        case Json::value_t::array:
            return "an array";
        case Json::value_t::object:
            return "an object";
        default:
            return "an unknown value";
    }
}

}  // namespace engine::json
