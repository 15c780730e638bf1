/*
 * Converts between calendar dates and ticks by way of whole days since 1970-01-01, shifted by
 * kUnixEpochDays to the day the ticks count from. DateOf drops the time of day.
 */
#include "data/state/time_base.h"

namespace time_base {

namespace {

// Days since 1970-01-01 of a civil date, and back (Howard Hinnant's algorithms).
int64_t DaysFromCivil(int64_t y, int m, int d) {
    // January and February count towards the year before, which puts the leap day last: 2024-02-29
    // becomes day 365, counted from 0, of the year that began in March 2023.
    y -= m <= 2;
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const int64_t yoe = y - era * 400;
    const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

Date CivilFromDays(int64_t z) {
    z += 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const int64_t doe = z - era * 146097;
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int64_t mp = (5 * doy + 2) / 153;
    const int d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    const int m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    return Date{static_cast<int>(yoe + era * 400 + (m <= 2)), m, d};
}

constexpr int64_t kUnixEpochDays = kUnixEpochSeconds / kSecondsPerDay;

}  // namespace

Date DateOf(int64_t ticks) {
    int64_t days = ticks / kTicksPerDay;
    // Division rounds towards zero, so a negative remainder needs one day less: tick -1 belongs to
    // day -1, not day 0.
    if (ticks < 0 && ticks % kTicksPerDay != 0) --days;
    return CivilFromDays(days - kUnixEpochDays);
}

int64_t TicksOf(int year, int month, int day, int hour, int minute, int second) {
    const int64_t days = DaysFromCivil(year, month, day) + kUnixEpochDays;
    // Fields are added without a range check, so hour 24 gives midnight of the next day.
    return ((days * 24 + hour) * 60 + minute) * 60 * kTicksPerSecond + second * kTicksPerSecond;
}

}  // namespace time_base
