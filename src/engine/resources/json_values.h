#pragma once
// Reading maths values out of our JSON files: vectors as arrays of numbers, colours as [r, g, b(, a)]
// in 0..1 or "#RRGGBB(AA)", rotations as Euler degrees [x, y, z] or a quaternion [x, y, z, w].
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <string_view>

#include "engine/core/mathx.h"

namespace engine::json {

using Json = nlohmann::json;
// Keeps members in the order they were read; what the game keeps of servers' replies.
using OrderedJson = nlohmann::ordered_json;

bool ToFloat(const Json& j, float& out);
bool ToVec2(const Json& j, Vec2& out);
bool ToVec3(const Json& j, Vec3& out);
bool ToVec4(const Json& j, Vec4& out);
bool ToColor(const Json& j, Color& out);
bool ToRotation(const Json& j, Quat& out);

// Deeper documents are refused: the readers copy and walk them recursively.
constexpr int kMaxDepth = 256;

// Parses a whole document; on a syntax error, a number beyond the double range or nesting deeper than
// kMaxDepth fills `error` with the line, the column and the reason, and leaves `out` alone. The error
// never quotes the text: what comes from a server or a saved file may hold a secret.
bool Parse(std::string_view text, Json& out, std::string& error);
bool Parse(std::string_view text, OrderedJson& out, std::string& error);

// "a number", "a string", ... for messages about the wrong type.
const char* TypeName(const Json& j);

}  // namespace engine::json
