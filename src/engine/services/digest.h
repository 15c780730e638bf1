#pragma once
// Message digests as lower-case hexadecimal text.
#include <string>
#include <string_view>

namespace engine {

class Digest {
public:
    // 40 hex digits of the SHA-1 of the bytes (UTF-8 text is signed as its bytes).
    static std::string Sha1Hex(std::string_view bytes);
};

}  // namespace engine
