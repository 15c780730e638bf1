#pragma once
// The body of a login with the token the SDK holds.
#include "sdk/zp_base_request.h"

namespace Quillarbor {

class ZPTokenReqest : public ZPBaseRequest {
public:
    ZPTokenReqest(Text app, Text appKey, Text os, Text uuid, Text token);

    Text os;
    Text uuid;
    // Secret: signed and sent, never logged.
    Text token;

protected:
    void WriteMembers(nlohmann::ordered_json& body) const override;
};

}  // namespace Quillarbor
