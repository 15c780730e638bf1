#pragma once
// A ceiling on the address space of a test that reads outside input: a reader that runs away would
// grow until the machine has no memory left, and under the ceiling it fails at once instead (an
// allocation that throws std::bad_alloc). The sanitizers reserve terabytes of shadow memory up front,
// so under them there is no ceiling.
#include <sys/resource.h>

#include <cstddef>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define MC_SANITIZED_BUILD 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
#define MC_SANITIZED_BUILD 1
#endif
#endif

namespace testsupport {

class AddressSpaceLimit {
public:
    // Far above what any reader of ours needs for a test's input, far below the machine's memory.
    static constexpr size_t kBytes = size_t{4} << 30;
#ifdef MC_SANITIZED_BUILD
    static constexpr bool kApplies = false;
#else
    static constexpr bool kApplies = true;
#endif

    AddressSpaceLimit() {
        if (!kApplies || getrlimit(RLIMIT_AS, &old_) != 0) return;
        rlimit lowered = old_;
        if (lowered.rlim_cur == RLIM_INFINITY || lowered.rlim_cur > kBytes) lowered.rlim_cur = kBytes;
        set_ = setrlimit(RLIMIT_AS, &lowered) == 0;
    }
    ~AddressSpaceLimit() {
        if (set_) setrlimit(RLIMIT_AS, &old_);
    }
    AddressSpaceLimit(const AddressSpaceLimit&) = delete;
    AddressSpaceLimit& operator=(const AddressSpaceLimit&) = delete;

private:
    rlimit old_{};
    bool set_ = false;
};

}  // namespace testsupport
