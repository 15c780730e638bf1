/*
 * Builds a request body, signs it and turns it into JSON text. CreateData collects the members
 * through the virtual WriteMembers, so fields of derived records are signed too, then adds the
 * timestamp, joins the values in name order and stores their SHA-1. Create serialises that result.
 * The timestamp has to be in the body before the names are gathered, and the sign is added last.
 */
#include "sdk/zp_base_request.h"

#include <algorithm>
#include <cstdint>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "sdk/zp_debug.h"
#include "sdk/zp_utils.h"

namespace Quillarbor {
namespace {
// Members whose values never reach a log line.
bool IsSecret(std::string_view name) {
    // A new secret member must be named here too, or its value would appear in the signing log
    // line.
    return name == "appKey" || name == "token";
}

std::string TextForm(const nlohmann::ordered_json& value) {
    if (value.is_string()) return value.get<std::string>();
    // Tested before the signed case because the JSON library also reports unsigned numbers as
    // integers; a value above the int64 range would otherwise come out negative.
    if (value.is_number_unsigned()) return std::to_string(value.get<uint64_t>());
    if (value.is_number_integer()) return std::to_string(value.get<int64_t>());
    return value.dump();
}
}  // namespace

ZPBaseRequest::ZPBaseRequest(Text app, Text appKey) : app(std::move(app)), appKey(std::move(appKey)) {}

void ZPBaseRequest::WriteMembers(nlohmann::ordered_json& body) const {
    body["app"] = TextValue(app);
    body["appKey"] = TextValue(appKey);
}

nlohmann::ordered_json ZPBaseRequest::TextValue(const Text& text) {
    return text ? nlohmann::ordered_json(*text) : nlohmann::ordered_json(nullptr);
}

nlohmann::ordered_json ZPBaseRequest::CreateData(bool hasKey) const {
    nlohmann::ordered_json body = nlohmann::ordered_json::object();
    WriteMembers(body);
    // Integer division, as the server does it: 1,700,000,000 s is 1,700,000.
    body["timestamp"] = static_cast<int64_t>(ZPUtils::UnixSeconds() / 1000);

    std::vector<std::string> names;
    for (const auto& member : body.items())
        if (member.key() != "sign") names.push_back(member.key());
    std::sort(names.begin(), names.end());  // bytewise: the ordinal order the server sorts by

    std::string signedText;
    std::string loggedText;
    for (const std::string& name : names) {
        const auto& value = body[name];
        // An absent text is still sent as null but adds nothing to the signed text.
        if (value.is_null() || value.is_boolean()) continue;
        const std::string text = TextForm(value);
        signedText += text;
        if (!IsSecret(name)) loggedText += text;
    }
    // With app "demo", key "k1" and timestamp 1700000 the sorted values give "demok11700000", and
    // this makes it "demok11700000k1". An absent key adds nothing.
    if (hasKey && appKey) signedText += *appKey;

    ZPDebug::Log("sign values: " + loggedText);
    body["sign"] = ZPUtils::SHA1(signedText);
    return body;
}

std::string ZPBaseRequest::Create(bool /*hasKey*/) const {
    // Every body is signed with the key; the argument has never changed that.
    return CreateData(true).dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

}  // namespace Quillarbor
