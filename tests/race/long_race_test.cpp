// The long race of the whole-race benchmark, played to its finish: its fingerprint holds every racer
// on every frame, so any change to how a race plays shows here (LongRace::kFinish holds the finish the
// benchmark checks too).
#include <gtest/gtest.h>

#include <string>

#include "support/long_race.h"

namespace racetest {
namespace {

constexpr const char* kFinish = testsupport::LongRace::kFinish;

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
