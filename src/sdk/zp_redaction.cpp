/*
 * Prepares JSON and header maps for the log by parsing them, removing the members IsSecret names
 * and writing the rest on one line. The ordered JSON type keeps members in the order they came.
 */
#include "sdk/zp_redaction.h"

#include <algorithm>
#include <cctype>

#include <nlohmann/json.hpp>

#include "engine/resources/json_values.h"

namespace Quillarbor {
namespace {
// The size test must come first, since std::equal reads as many characters from b as a has.
bool SameNoCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

// A secret member goes with everything beneath it; other values are searched further, arrays
// included. {"data":{"token":"t","uuid":"u"}} becomes {"data":{"uuid":"u"}}. The iterator is taken
// from erase because the old one is no longer valid.
void Strip(nlohmann::ordered_json& value) {
    if (value.is_object()) {
        for (auto it = value.begin(); it != value.end();) {
            if (ZPRedaction::IsSecret(it.key())) {
                it = value.erase(it);
            } else {
                Strip(*it);
                ++it;
            }
        }
    } else if (value.is_array()) {
        for (auto& item : value)
            Strip(item);
    }
}

// The replace handler swaps invalid UTF-8 for a substitute character, where the default would
// throw in the middle of logging.
std::string Dump(const nlohmann::ordered_json& value) {
    return value.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}
}  // namespace

bool ZPRedaction::IsSecret(std::string_view name) {
    for (std::string_view secret : {"appKey", "token", "sign", "sid"})
        if (SameNoCase(name, secret)) return true;
    return false;
}

std::string ZPRedaction::Body(std::string_view text) {
    nlohmann::ordered_json value;
    std::string error;
    if (!engine::json::Parse(text, value, error))
        return "(" + std::to_string(text.size()) + " bytes, not JSON)";
    Strip(value);
    return Dump(value);
}

std::string ZPRedaction::Headers(const engine::HttpHeaders& headers) {
    nlohmann::ordered_json map = nlohmann::ordered_json::object();
    for (const auto& [name, value] : headers)
        if (!IsSecret(name)) map[name] = value;
    return Dump(map);
}

}  // namespace Quillarbor
