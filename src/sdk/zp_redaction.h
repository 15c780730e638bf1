#pragma once
// What the web layer may write to the log of a body, a header map or a reply: the JSON with every
// member that carries a secret left out at any depth ("data.token" of a login reply included). Text
// that is not JSON cannot be cleaned, so only its length is written.
#include <string>
#include <string_view>

#include "engine/services/http_request.h"

namespace Quillarbor {

class ZPRedaction {
public:
    ZPRedaction() = delete;

    // The app key in both spellings, login tokens, signatures and the login's session id; compared
    // without regard to case, as header names are.
    static bool IsSecret(std::string_view name);

    static std::string Body(std::string_view text);
    static std::string Headers(const engine::HttpHeaders& headers);
};

}  // namespace Quillarbor
