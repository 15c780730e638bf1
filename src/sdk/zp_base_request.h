#pragma once
// Base of the signed request bodies of the game API. A body is the record's members (an absent text
// as JSON null), "timestamp" and "sign"; the server recomputes "sign", so the rule below is wire
// format and must not change:
//   sign = SHA-1 of the values of every member but "sign" in ordinal order of their names (nulls and
//          booleans skipped, texts unquoted, integers in decimal, nothing between them), then the
//          app key again; "timestamp" counts units of 1000 s of Unix time.
// The info line of the signing leaves out the app key and the login token; the sign is never logged.
#include <optional>
#include <string>

#include <nlohmann/json_fwd.hpp>

namespace Quillarbor {

class ZPBaseRequest {
public:
    using Text = std::optional<std::string>;

    ZPBaseRequest(Text app, Text appKey);
    virtual ~ZPBaseRequest() = default;

    Text app;
    // The integrating application's secret; it travels in the body and takes part in the digest.
    Text appKey;

    // The signed body; hasKey appends the app key to the signed text.
    nlohmann::ordered_json CreateData(bool hasKey) const;
    // The JSON text of the body signed with the app key, whatever the argument says.
    std::string Create(bool hasKey) const;

protected:
    // The record's members in declaration order; a derived record writes the base's first.
    virtual void WriteMembers(nlohmann::ordered_json& body) const;
    static nlohmann::ordered_json TextValue(const Text& text);
};

}  // namespace Quillarbor
