/*
 * Fills the login body's fields from the constructor arguments and writes them out under their
 * JSON keys.
 */
#include "sdk/zp_login_request.h"

#include <nlohmann/json.hpp>

namespace Quillarbor {

// Argument and member names cross: osType fills os, while the os argument fills client_os. Inside
// the initialisers a bare os means the argument, not the member, so renaming either one changes
// what is sent.
ZPLoginRequest::ZPLoginRequest(Text app, Text appKey, Text osType, Text uuid, Text openId, Text anonymousId,
                               Text trackId, Text thirdType, Text os, Text hostPlatform)
    : ZPBaseRequest(std::move(app), std::move(appKey)),
      os(std::move(osType)),
      uuid(std::move(uuid)),
      third_open_id(std::move(openId)),
      third_part(std::move(thirdType)),
      third_anonymous_open_id(std::move(anonymousId)),
      client_os(std::move(os)),
      client_platform(std::move(hostPlatform)),
      track_id(std::move(trackId)) {}

void ZPLoginRequest::WriteMembers(nlohmann::ordered_json& body) const {
    // The base members go in first, and ordered_json keeps that order.
    ZPBaseRequest::WriteMembers(body);
    body["os"] = TextValue(os);
    body["uuid"] = TextValue(uuid);
    body["third_open_id"] = TextValue(third_open_id);
    body["third_part"] = TextValue(third_part);
    body["third_anonymous_open_id"] = TextValue(third_anonymous_open_id);
    body["client_os"] = TextValue(client_os);
    body["client_platform"] = TextValue(client_platform);
    body["track_id"] = TextValue(track_id);
}

}  // namespace Quillarbor
