#pragma once
// Small helpers of the service SDK: its text digest, its clocks, random texts and GUIDs.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "engine/core/process_reset.h"

namespace Quillarbor {

class ZPUtils {
public:
    ZPUtils() = delete;

    // 40 lower-case hex digits of the SHA-1 of the text's UTF-8 bytes.
    static std::string SHA1(std::string_view text);

    // Seconds since 1970-01-01 UTC from the wall clock, or from the source a test installs.
    static int64_t UnixSeconds();
    // Empty (the default) means the wall clock.
    static inline engine::ProcessStatic<std::function<int64_t()>> unixSecondsSource;

    // The local time in ticks of 100 ns since year 1, or from the source a test installs.
    static int64_t LocalTicks();
    static inline engine::ProcessStatic<std::function<int64_t()>> localTicksSource;

    // `length` characters of "0-9a-zA-Z" without its last one ("Z"), no character twice in a row;
    // the generators are reseeded from the clock, so this is no secret.
    static std::string GetRandomString(int length);
    // The seed of position i after the character at `previous`: i × previous × the clock's low 32
    // bits, wrapping in 32 bits.
    static uint32_t RandomStringSeed(uint32_t i, uint32_t previous, int64_t ticks);

    // A new random GUID (version 4) as 32 lower-case hex digits without separators.
    static std::string NewGuid();
};

}  // namespace Quillarbor
