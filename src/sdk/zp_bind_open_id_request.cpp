/*
 * Adds the login open id to the base members, so CreateData signs it with them; an absent id is
 * sent as null.
 */
#include "sdk/zp_bind_open_id_request.h"

#include <nlohmann/json.hpp>

namespace Quillarbor {

ZPBindOpenIdRequest::ZPBindOpenIdRequest(Text app, Text appKey, Text openId)
    : ZPBaseRequest(std::move(app), std::move(appKey)), login_open_id(std::move(openId)) {}

void ZPBindOpenIdRequest::WriteMembers(nlohmann::ordered_json& body) const {
    ZPBaseRequest::WriteMembers(body);
    body["login_open_id"] = TextValue(login_open_id);
}

}  // namespace Quillarbor
