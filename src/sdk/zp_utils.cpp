/*
 * Hashes text, reads the clocks and makes random identifiers; the two replaceable clock sources
 * are the only shared state. Random texts take their seeds from LocalTicks, so a source installed
 * there fixes those seeds too. GUIDs don't depend on the clocks: their bytes come from OpenSSL, or
 * from the random device if that fails.
 */
#include "sdk/zp_utils.h"

#include <openssl/rand.h>

#include <chrono>
#include <ctime>
#include <random>

#include "engine/services/digest.h"
#include "sdk/zp_debug.h"

namespace Quillarbor {
namespace {
constexpr std::string_view kAlphabet = "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
// Ticks from year 1 to 1970.
constexpr int64_t kUnixEpochTicks = 621355968000000000;
}  // namespace

std::string ZPUtils::SHA1(std::string_view text) {
    return engine::Digest::Sha1Hex(text);
}

int64_t ZPUtils::UnixSeconds() {
    if (unixSecondsSource) return unixSecondsSource();
    using namespace std::chrono;
    return duration_cast<seconds>(system_clock::now().time_since_epoch()).count();
}

int64_t ZPUtils::LocalTicks() {
    if (localTicksSource) return localTicksSource();
    using namespace std::chrono;
    const auto now = system_clock::now();
    const std::time_t seconds = system_clock::to_time_t(now);
    std::tm local{};
    // tm_gmtoff is in seconds: UTC+8 gives 28800, which adds 288000000000 ticks below. If
    // localtime_r fails, the result is UTC ticks.
    const int64_t offset = localtime_r(&seconds, &local) ? local.tm_gmtoff : 0;
    const int64_t hundredNs = duration_cast<nanoseconds>(now.time_since_epoch()).count() / 100;
    return kUnixEpochTicks + hundredNs + offset * 10000000;
}

// Only the low 32 bits of ticks count: i 3, previous 1 and low bits 0x80000000 give 0x80000000
// after wrapping.
uint32_t ZPUtils::RandomStringSeed(uint32_t i, uint32_t previous, int64_t ticks) {
    // Unsigned on purpose: the product overflows for most clocks, and only unsigned wrapping is defined.
    return i * previous * static_cast<uint32_t>(static_cast<uint64_t>(ticks));
}

std::string ZPUtils::GetRandomString(int length) {
    std::string text;
    if (length <= 0) return text;
    text.reserve(static_cast<size_t>(length));
    std::mt19937 generator(static_cast<uint32_t>(static_cast<uint64_t>(LocalTicks())));
    // The last character is never drawn.
    std::uniform_int_distribution<int> draw(0, static_cast<int>(kAlphabet.size()) - 2);
    int previous = -1;
    for (int i = 0; i < length; ++i) {
        // The first character uses the seed set above. Each later one reseeds from a fresh
        // LocalTicks call, so a text of n characters reads the clock n times.
        if (previous >= 0)
            generator.seed(
                RandomStringSeed(static_cast<uint32_t>(i), static_cast<uint32_t>(previous), LocalTicks()));
        int index = draw(generator);
        // Redraws from the same generator, without reseeding, until the index differs from the
        // last one.
        while (index == previous)
            index = draw(generator);
        text += kAlphabet[static_cast<size_t>(index)];
        previous = index;
    }
    return text;
}

std::string ZPUtils::NewGuid() {
    unsigned char bytes[16];
    if (RAND_bytes(bytes, sizeof bytes) != 1) {
        ZPDebug::LogWarning("the system's random bytes failed; the GUID comes from the random device");
        std::random_device device;
        for (unsigned char& b : bytes)
            b = static_cast<unsigned char>(device());
    }
    // Replaces the high four bits, so 0xab becomes 0x4b and the 13th hex digit is always 4.
    bytes[6] = static_cast<unsigned char>((bytes[6] & 0x0f) | 0x40);  // version 4
    // Replaces the top two bits, so 0xff becomes 0xbf and the 17th hex digit is 8, 9, a or b.
    bytes[8] = static_cast<unsigned char>((bytes[8] & 0x3f) | 0x80);  // variant 1
    static constexpr char kHex[] = "0123456789abcdef";
    std::string guid;
    guid.reserve(32);
    for (unsigned char b : bytes) {
        guid += kHex[b >> 4];
        guid += kHex[b & 0xf];
    }
    return guid;
}

}  // namespace Quillarbor
