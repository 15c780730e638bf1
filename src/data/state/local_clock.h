#pragma once
// "Now" for every daily rule of the game: the local wall clock in ticks of 100 ns since
// 0001-01-01 00:00:00 local time. Behind an interface so tests (and the debug box) can fix it.
#include <cstdint>

class LocalClock {
public:
    virtual ~LocalClock() = default;
    virtual int64_t NowTicks() const = 0;
};

// The device's clock in its own time zone (daylight saving included), as the player sees it.
class SystemLocalClock : public LocalClock {
public:
    int64_t NowTicks() const override;
};
