#pragma once
// The data of a login reply, read by member name; members the reply lacks stay absent.
#include <optional>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "sdk/zp_online_data.h"

namespace Quillarbor {

class ZPLoginResponse {
public:
    std::optional<std::string> account_id;
    std::optional<std::string> userId;
    // Secret: kept in the secret store, never logged.
    std::optional<std::string> token;
    bool bind = false;
    double expire = 0;
    bool is_adult = false;
    bool is_real_name_verified = false;
    std::optional<std::string> verified;
    std::optional<std::string> phone;
    std::optional<std::string> sid;
    std::optional<ZPOnlineData> online_terminal;

    // Throws ZPReplyFault when it is not an object or a member is of the wrong kind.
    static ZPLoginResponse FromJson(const nlohmann::json& data);
};

}  // namespace Quillarbor
