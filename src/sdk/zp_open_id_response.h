#pragma once
// The reply data of the open-id exchange. It names no members of its own; the data object is kept
// whole, since the open id it carries is what the exchange is for.
#include <nlohmann/json.hpp>

namespace Quillarbor {

class ZPOpenIdResponse {
public:
    // The reply's data as it came.
    nlohmann::json data = nlohmann::json::object();

    static ZPOpenIdResponse FromJson(const nlohmann::json& data) {
        ZPOpenIdResponse response;
        response.data = data;
        return response;
    }
};

}  // namespace Quillarbor
