// The global time scale tween: unscaled, linear, replaced by each call, killed where it stands.
#include <gtest/gtest.h>

#include "data/state/state_fixture.h"
#include "engine/tween/tweens.h"

using namespace statetest;

namespace {

class TimeScale : public StateTest {
protected:
    void SetUp() override {
        StateTest::SetUp();
        GameManager::SetServices({kv.get(), &clock, &engine, &platform, &reports});
    }
    float scale() { return engine.time().timeScale(); }
};

TEST_F(TimeScale, ANewRampStartsWhereTheRunningOneIsAndRunsOnRealTimeEvenFromZero) {
    engine.time().SetTimeScale(0.f);
    GameManager::SetTimeScale(0.25f, 4.f, 0.f);
    Frames(24);  // 0.4 s of real time while the world stands still
    EXPECT_NEAR(scale(), 0.025f, 1e-4);

    GameManager::SetTimeScale(1.f, 1.f, 0.f);
    EXPECT_EQ(engine::Tweens::Of(engine).activeCount(), 1u);
    Frames(30);
    EXPECT_NEAR(scale(), 0.025f + 0.975f * 0.5f, 1e-3);
    Frames(30);
    EXPECT_FLOAT_EQ(scale(), 1.f);
    Frames(30);
    EXPECT_FLOAT_EQ(scale(), 1.f);  // the replaced ramp writes nothing any more
    EXPECT_FALSE(engine::Tweens::Of(engine).IsTweening("SetTimeScale"));
}

TEST_F(TimeScale, TheStartIsReadWhenTheRampBeginsNotAtTheCall) {
    GameManager::SetTimeScale(1.f, 1.f, 0.f);
    engine.time().SetTimeScale(0.15f);  // a kill's slow motion written right after the call
    Frames(30);
    EXPECT_NEAR(scale(), 0.15f + 0.85f * 0.5f, 1e-3);
    Frames(30);
    EXPECT_FLOAT_EQ(scale(), 1.f);

    // With a delay, the value written during the delay is the start.
    GameManager::SetTimeScale(0.f, 1.f, 0.5f);
    Frames(15);
    engine.time().SetTimeScale(0.4f);
    Frames(15);
    Frames(30);
    EXPECT_NEAR(scale(), 0.2f, 2e-2);
}

TEST_F(TimeScale, KillLeavesTheScaleWhereTheRampWas) {
    engine.time().SetTimeScale(0.15f);
    GameManager::SetTimeScale(1.f, 1.f, 0.f);
    Frames(27);  // 0.45 s: about 0.53
    const float mid = scale();
    EXPECT_GT(mid, 0.5f);
    EXPECT_LT(mid, 0.6f);
    GameManager::KillTimeScale();
    Frames(120);
    EXPECT_FLOAT_EQ(scale(), mid);
}

TEST_F(TimeScale, AZeroDurationSetsTheValueOnceTheDelayHasPassedAlsoWhileFrozen) {
    engine.time().SetTimeScale(0.f);
    GameManager::SetTimeScale(0.5f, 0.f, 0.5f);
    Frames(27);
    EXPECT_FLOAT_EQ(scale(), 0.f);
    Frames(6);
    EXPECT_FLOAT_EQ(scale(), 0.5f);
}

}  // namespace
