#pragma once
// The body that binds a login open id to the account.
#include "sdk/zp_base_request.h"

namespace Quillarbor {

class ZPBindOpenIdRequest : public ZPBaseRequest {
public:
    ZPBindOpenIdRequest(Text app, Text appKey, Text openId);

    Text login_open_id;

protected:
    void WriteMembers(nlohmann::ordered_json& body) const override;
};

}  // namespace Quillarbor
