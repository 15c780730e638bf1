#include "sdk/zp_utils.h"

#include <chrono>

#include "engine/services/digest.h"

namespace Quillarbor {

std::string ZPUtils::SHA1(std::string_view text) {
    return engine::Digest::Sha1Hex(text);
}

int64_t ZPUtils::UnixSeconds() {
    if (unixSecondsSource) return unixSecondsSource();
    using namespace std::chrono;
    return duration_cast<seconds>(system_clock::now().time_since_epoch()).count();
}

}  // namespace Quillarbor
