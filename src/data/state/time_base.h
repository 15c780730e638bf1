#pragma once
// The game's local time base: ticks of 100 ns since 0001-01-01 00:00:00 (proleptic Gregorian, local
// time), whole seconds and day numbers of it. All divisions truncate, as the stored times expect.
#include <cstdint>

namespace time_base {

constexpr int64_t kTicksPerSecond = 10000000;
constexpr int64_t kTicksPerDay = 864000000000;
constexpr int64_t kSecondsPerDay = 86400;
// Seconds from 0001-01-01 to 1970-01-01.
constexpr int64_t kUnixEpochSeconds = 62135596800;

struct Date {
    int year = 1;
    int month = 1;  // 1..12
    int day = 1;    // 1..31
};

constexpr int64_t Seconds(int64_t ticks) {
    return ticks / kTicksPerSecond;
}
constexpr int DayNumber(int64_t ticks) {
    return static_cast<int>(ticks / kTicksPerDay);
}
// The local midnight after the day of these ticks, in seconds.
constexpr int64_t NextMidnightSeconds(int64_t ticks) {
    return (DayNumber(ticks) + 1) * kSecondsPerDay;
}

// The calendar date of these ticks.
Date DateOf(int64_t ticks);
// Ticks of a local date and time; the inverse of DateOf for tests and the debug box.
int64_t TicksOf(int year, int month, int day, int hour = 0, int minute = 0, int second = 0);

}  // namespace time_base
