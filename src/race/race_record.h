#pragma once
// The run's record: how the race ended and what it earned. The race writes it, the death and finish
// flows read it, and a revive resets what a second try must not keep.
#include <string>

#include "engine/core/object.h"

namespace engine {
class Node;
}

// The first of death and finish ends the race; a revive makes it run again.
enum class RaceOver { none, death, finish };

struct RaceRecord {
    // The racer as it crossed the line: the result flow runs after it may have been wrecked.
    struct FinishedHost {
        int rank = 0;
        float hpProgress = 0.f;
        float z = 0.f;
    };

    // The end of the race.
    RaceOver mRaceOver = RaceOver::none;
    std::string mDeathType;
    int mDeathRank = 0;
    // The failed racer's node: it stays until the revive puts a new racer where it stands.
    engine::Weak<engine::Node> mDeadHost;
    bool mContinue = false;
    int mContinueTimes = 0;
    int mDefeatPlayerCount = 0;
    int mGemRewardCount = 0;
    // The treasure gems this race has paid at the hit: counted in mGemRewardCount for the reports, but
    // not for a result panel that pays the count.
    int mPaidGemCount = 0;
    // The scaled time the race started at.
    float mPlayTimeRecord = 0.f;
    // The boss fell (a warhead in flight) while a death was being handled: won at the revive.
    bool mWonDuringDeath = false;
    FinishedHost mFinished;
    float mHostStartPosZ = 0.f;
};
