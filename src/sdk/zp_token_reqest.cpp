/*
 * Extends the base request's JSON body with the device fields and the token.
 */
#include "sdk/zp_token_reqest.h"

#include <nlohmann/json.hpp>

namespace Quillarbor {

ZPTokenReqest::ZPTokenReqest(Text app, Text appKey, Text os, Text uuid, Text token)
    : ZPBaseRequest(std::move(app), std::move(appKey)),
      os(std::move(os)),
      uuid(std::move(uuid)),
      token(std::move(token)) {}

void ZPTokenReqest::WriteMembers(nlohmann::ordered_json& body) const {
    // ordered_json keeps insertion order, so the base members come first only because they are
    // written first.
    ZPBaseRequest::WriteMembers(body);
    body["os"] = TextValue(os);
    body["uuid"] = TextValue(uuid);
    body["token"] = TextValue(token);
}

}  // namespace Quillarbor
