#pragma once
// Small helpers of the service SDK: its text digest and its Unix clock.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace Quillarbor {

class ZPUtils {
public:
    ZPUtils() = delete;

    // 40 lower-case hex digits of the SHA-1 of the text's UTF-8 bytes.
    static std::string SHA1(std::string_view text);

    // Seconds since 1970-01-01 UTC from the wall clock, or from the source a test installs.
    static int64_t UnixSeconds();
    // Empty (the default) means the wall clock.
    static inline std::function<int64_t()> unixSecondsSource;
};

}  // namespace Quillarbor
