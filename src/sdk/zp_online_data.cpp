/*
 * Reads the terminal block of a login reply into optional texts through ZPReplyReader. The object
 * check comes first, because member lookups on another kind of value would merely find nothing and
 * hide the fault.
 */
#include "sdk/zp_online_data.h"

#include "sdk/zp_reply_reader.h"

namespace Quillarbor {

ZPOnlineData ZPOnlineData::FromJson(const nlohmann::json& data) {
    const nlohmann::json& object = ZPReplyReader::Object(data, "online_terminal");
    ZPOnlineData online;
    ZPReplyReader::Member(object, "device_manufacturer", online.device_manufacturer);
    ZPReplyReader::Member(object, "device_name", online.device_name);
    ZPReplyReader::Member(object, "device_type", online.device_type);
    ZPReplyReader::Member(object, "hardware_name", online.hardware_name);
    ZPReplyReader::Member(object, "uuid", online.uuid);
    return online;
}

}  // namespace Quillarbor
