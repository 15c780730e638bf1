// The long race of the whole-race benchmark, played to its finish: its fingerprint holds every racer
// on every frame, so any change to how a race plays shows here. A change that means to change the
// race writes the new fingerprint here on purpose; one that only makes the race cheaper leaves it.
#include <gtest/gtest.h>

#include <string>

#include "support/long_race.h"

namespace racetest {
namespace {

constexpr const char* kFinish =
    "frame 3460 host -0.977021039 -0.0242540967 1551.00781 rank 0 hp 150 kills 0; "
    "all x -6453.33657067288 z 21595856.670698836 hp 4138235";

std::string Play() {
    testsupport::LongRace race;
    if (race.Run() == 0) return "error: " + race.error;
    return race.Fingerprint();
}

// The benchmark plays it again in the same process: nothing the first race changed may reach the second.
TEST(LongRace, FinishesWithItsFingerprintEachTimeItIsPlayedInOneProcess) {
    EXPECT_EQ(Play(), kFinish) << "the first race";
    EXPECT_EQ(Play(), kFinish) << "the second race";
}

}  // namespace
}  // namespace racetest
