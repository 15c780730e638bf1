#include "data/state/local_clock.h"

#include <time.h>

#include "data/state/time_base.h"

int64_t SystemLocalClock::NowTicks() const {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    tm local{};
    // No time-zone database in this standard library: the C library's offset is the only one.
    const long offset = localtime_r(&now.tv_sec, &local) ? local.tm_gmtoff : 0;
    const int64_t localSeconds = static_cast<int64_t>(now.tv_sec) + offset;
    return (localSeconds + time_base::kUnixEpochSeconds) * time_base::kTicksPerSecond + now.tv_nsec / 100;
}
