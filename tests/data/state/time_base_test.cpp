// The local time base: calendar dates of ticks, and the device clock in its own time zone.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <time.h>

#include <optional>
#include <string>

#include "data/state/local_clock.h"
#include "data/state/time_base.h"

namespace {

// Checks the conversions between ticks, day numbers and dates on listed calendar days, then
// compares the clock's local seconds with time() under three TZ settings. The second test changes
// the process environment through ZoneScope, which restores it after each case, so no other thread
// may read the zone meanwhile.
TEST(TimeBase, TicksAndDatesAgree) {
    struct Case {
        int y, m, d;
        int64_t days;  // since 0001-01-01
    };
    const Case cases[] = {{1, 1, 1, 0},           {1970, 1, 1, 719162},  {2000, 2, 29, 730178},
                          {2026, 10, 7, 739895},  {2026, 10, 8, 739896}, {2100, 3, 1, 766703},
                          {9999, 12, 31, 3652058}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.y) + "-" + std::to_string(c.m) + "-" + std::to_string(c.d));
        const int64_t ticks = time_base::TicksOf(c.y, c.m, c.d);
        EXPECT_EQ(ticks, c.days * time_base::kTicksPerDay);
        EXPECT_EQ(time_base::DayNumber(ticks), c.days);
        // Both ends of the day must give the same date: the last tick before midnight still
        // belongs to it.
        for (int64_t within : {int64_t{0}, time_base::kTicksPerDay - 1}) {
            const time_base::Date date = time_base::DateOf(ticks + within);
            EXPECT_EQ(date.year, c.y);
            EXPECT_EQ(date.month, c.m);
            EXPECT_EQ(date.day, c.d);
        }
        EXPECT_EQ(time_base::NextMidnightSeconds(ticks + 5), (c.days + 1) * 86400);
    }
}

// Sets TZ for one scope and puts the previous one back.
class ZoneScope {
public:
    explicit ZoneScope(const char* zone) {
        // Copied, because the setenv below may invalidate the pointer getenv returned.
        if (const char* old = getenv("TZ")) previous_ = old;
        setenv("TZ", zone, 1);
        tzset();
    }
    ~ZoneScope() {
        // An unset TZ and an empty one differ, so an absent value is removed again.
        if (previous_)
            setenv("TZ", previous_->c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }

private:
    std::optional<std::string> previous_;
};

TEST(SystemLocalClock, CountsTheWallClockInTheDevicesZone) {
    struct Case {
        const char* zone;
        int64_t offsetSeconds;  // east of UTC
    };
    // POSIX TZ strings count west of UTC as positive, so -3:30 means 3.5 h east: 3.5 * 3600 =
    // 12600.
    for (const Case c : {Case{"UTC0", 0}, Case{"<+0330>-3:30", 12600}, Case{"<-08>8", -28800}}) {
        SCOPED_TRACE(c.zone);
        ZoneScope zone(c.zone);
        // Reading time() on both sides lets a second tick over during the call.
        const int64_t before = time(nullptr);
        const int64_t local = time_base::Seconds(SystemLocalClock().NowTicks());
        const int64_t after = time(nullptr);
        const int64_t base = time_base::kUnixEpochSeconds + c.offsetSeconds;
        EXPECT_GE(local, before + base);
        EXPECT_LE(local, after + base);
    }
}

}  // namespace
