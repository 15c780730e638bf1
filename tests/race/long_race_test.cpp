// The long race of the whole-race benchmark, played to its finish: its fingerprint holds every racer
// on every frame, so any change to how a race plays shows here (LongRace::kFinish holds the finish the
// benchmark checks too). On a window's frame patterns it is another race, checked as the game sees it.
#include <gtest/gtest.h>

#include <string>

#include "race/game_scene.h"
#include "support/frame_pattern.h"
#include "support/long_race.h"
#include "world/motorcycle_host.h"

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

using testsupport::FramePattern;

class LongRaceOnAClock : public ::testing::TestWithParam<FramePattern> {};

// The player leads nine rivals, so rivals fall back past the map's removal 25 m behind the player while
// their wheels may still be on what it removes; late updates read the wheels also on frames with no step.
TEST_P(LongRaceOnAClock, FinishesFirstWithRivalsLeftFarBehindAndRecordsThatFinish) {
    testsupport::LongRace race(nullptr, GetParam());
    ASSERT_GT(race.Run(), 0) << race.error;
    const RaceRecord& record = race.scene->record();
    ASSERT_NE(race.scene->mHost, nullptr);
    EXPECT_EQ(record.mRaceOver, RaceOver::finish);
    EXPECT_EQ(record.mContinueTimes, 0);
    EXPECT_EQ(record.mFinished.rank, race.scene->mHost->rank);
    EXPECT_EQ(record.mFinished.rank, 0) << "the upgraded gear wins";
    EXPECT_GT(record.mFinished.z, 1500.f);
    EXPECT_GE(race.rivalBehind, 25.f) << "no rival fell back past the map's removal";
    // The racers ride each fixed step alike however many frames draw it: the race takes the stepped
    // clock's time within a second.
    EXPECT_NEAR(race.raceTime(), testsupport::LongRace::kFinishTime, 1.) << race.frames << " frames";
}

INSTANTIATE_TEST_SUITE_P(Frames, LongRaceOnAClock,
                         ::testing::Values(FramePattern::hz60, FramePattern::hz30, FramePattern::uneven,
                                           FramePattern::hz120, FramePattern::hz144),
                         [](const ::testing::TestParamInfo<FramePattern>& info) {
                             return std::string(testsupport::NameOf(info.param));
                         });

}  // namespace
}  // namespace racetest
