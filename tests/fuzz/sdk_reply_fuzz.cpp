// The service SDK's reply envelopes {code, msg, data} with the records it reads out of them, and the
// redaction every logged body goes through.
#include <string>

#include "fuzz_support.h"
#include "sdk/zp_login_response.h"
#include "sdk/zp_online_data.h"
#include "sdk/zp_open_id_response.h"
#include "sdk/zp_redaction.h"
#include "sdk/zp_result.h"

namespace {

template <class T>
void Envelope(const std::string& text) {
    try {
        Quillarbor::ZPResult<T>::Parse(text).isSuccess();
    } catch (const Quillarbor::ZPReplyFault&) {
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzing::Quiet();
    const std::string text(fuzzing::Bytes(data, size));
    Envelope<nlohmann::json>(text);
    Envelope<std::string>(text);
    Envelope<Quillarbor::ZPLoginResponse>(text);
    Envelope<Quillarbor::ZPOnlineData>(text);
    Envelope<Quillarbor::ZPOpenIdResponse>(text);
    Quillarbor::ZPRedaction::Body(text);
    return 0;
}
