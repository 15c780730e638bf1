/*
 * Turns the login reply's JSON into a ZPLoginResponse. ZPReplyReader::Object first yields the
 * object to read, then Member is given each key with the field it belongs to, and the filled reply
 * is returned by value.
 */
#include "sdk/zp_login_response.h"

#include "sdk/zp_reply_reader.h"

namespace Quillarbor {

ZPLoginResponse ZPLoginResponse::FromJson(const nlohmann::json& data) {
    const nlohmann::json& object = ZPReplyReader::Object(data, "the login reply");
    ZPLoginResponse reply;
    ZPReplyReader::Member(object, "account_id", reply.account_id);
    ZPReplyReader::Member(object, "userId", reply.userId);
    ZPReplyReader::Member(object, "token", reply.token);
    ZPReplyReader::Member(object, "bind", reply.bind);
    ZPReplyReader::Member(object, "expire", reply.expire);
    ZPReplyReader::Member(object, "is_adult", reply.is_adult);
    ZPReplyReader::Member(object, "is_real_name_verified", reply.is_real_name_verified);
    ZPReplyReader::Member(object, "verified", reply.verified);
    ZPReplyReader::Member(object, "phone", reply.phone);
    ZPReplyReader::Member(object, "sid", reply.sid);
    // The nested record has its own reader; when Find gives null, online_terminal keeps its
    // default-constructed state.
    if (const nlohmann::json* online = ZPReplyReader::Find(object, "online_terminal"))
        reply.online_terminal = ZPOnlineData::FromJson(*online);
    return reply;
}

}  // namespace Quillarbor
