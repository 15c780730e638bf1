#pragma once
// The terminal an account is online on, as a login reply describes it.
#include <optional>
#include <string>

#include <nlohmann/json_fwd.hpp>

namespace Quillarbor {

class ZPOnlineData {
public:
    std::optional<std::string> device_manufacturer;
    std::optional<std::string> device_name;
    std::optional<std::string> device_type;
    std::optional<std::string> hardware_name;
    std::optional<std::string> uuid;

    // Throws ZPReplyFault when it is not an object or a member is not text.
    static ZPOnlineData FromJson(const nlohmann::json& data);
};

}  // namespace Quillarbor
