#pragma once
// The game API's reply envelope {code, msg, data}. Members the reply lacks (or gives as null) keep
// their defaults: code 0, msg and data absent, so {} is a success without data.
#include <cstdint>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/resources/json_values.h"
#include "sdk/zp_reply_reader.h"

namespace Quillarbor {

template <class T>
class ZPResult {
public:
    int32_t code = 0;
    std::optional<std::string> msg;
    std::optional<T> data;

    bool isSuccess() const { return code == 0 || code == 200; }

    // Throws ZPReplyFault when the text is not a JSON object or a member is of the wrong kind.
    static ZPResult Parse(const std::string& text) {
        nlohmann::json reply;
        std::string error;
        if (!engine::json::Parse(text, reply, error))
            throw ZPReplyFault("the reply is not JSON (" + error + ")");
        const nlohmann::json& object = ZPReplyReader::Object(reply, "the reply");
        ZPResult result;
        ZPReplyReader::Member(object, "code", result.code);
        ZPReplyReader::Member(object, "msg", result.msg);
        if (const nlohmann::json* data = ZPReplyReader::Find(object, "data"))
            result.data = ZPReplyData<T>::Read(*data);
        return result;
    }
};

}  // namespace Quillarbor
