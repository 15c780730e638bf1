/*
 * Hashes bytes in one libcrypto call and spells the result as two hex digits per byte, high half
 * first.
 */
#include "engine/services/digest.h"

#include <openssl/evp.h>

#include "engine/core/log.h"

namespace engine {

std::string Digest::Sha1Hex(std::string_view bytes) {
    unsigned char md[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    // A failure gives empty text, which callers can tell from a real digest.
    if (EVP_Digest(bytes.data(), bytes.size(), md, &length, EVP_sha1(), nullptr) != 1) {
        LOG_ERROR("digest") << "SHA-1 failed in libcrypto";
        return {};
    }
    static const char kHex[] = "0123456789abcdef";
    std::string out;
    out.reserve(length * 2);
    for (unsigned int i = 0; i < length; ++i) {
        out += kHex[md[i] >> 4];
        out += kHex[md[i] & 0xf];
    }
    return out;
}

}  // namespace engine
