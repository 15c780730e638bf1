/*
 * Holds the login fields as public members, which can still be changed after construction until
 * WriteMembers reads them.
 */
#pragma once
// The body of a login through an outside account.
#include "sdk/zp_base_request.h"

namespace Quillarbor {

class ZPLoginRequest : public ZPBaseRequest {
public:
    // The arguments share one type, so two swapped ones still compile; check the order.
    ZPLoginRequest(Text app, Text appKey, Text osType, Text uuid, Text openId, Text anonymousId, Text trackId,
                   Text thirdType, Text os, Text hostPlatform);

    Text os;
    Text uuid;
    Text third_open_id;
    Text third_part;
    Text third_anonymous_open_id;
    Text client_os;
    Text client_platform;
    Text track_id;

protected:
    void WriteMembers(nlohmann::ordered_json& body) const override;
};

}  // namespace Quillarbor
