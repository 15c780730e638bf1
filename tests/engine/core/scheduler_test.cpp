// Delayed and repeating calls by method name.
#include <gtest/gtest.h>

#include "support/engine_fixture.h"

using namespace engine;

namespace {

// Caller gives names to its counting methods in Awake, and the tests then schedule, cancel and
// query calls by those names. SetUp makes a new Caller for each test, so the names must be
// registered by the time AddComponent returns. A frame is 1/60 s, so the frame counts below stand
// for exact delays.
struct Caller : Component {
    int ticks = 0, once = 0, self = 0;
    void Awake() override {
        RegisterMethod("Tick", [this] { ++ticks; });
        RegisterMethod("Once", [this] { ++once; });
        RegisterMethod("Again", [this] {
            ++self;
            Invoke("Again", 0.f);  // re-arms for the next pass, never loops within one
        });
    }
};

class Scheduling : public testsupport::EngineTest {
protected:
    Caller* c = nullptr;
    void SetUp() override { c = engine.CreateNode("c")->AddComponent<Caller>(); }
};

TEST_F(Scheduling, DelayedCallRunsOnceAfterItsDelay) {
    c->Invoke("Once", 0.5f);
    EXPECT_TRUE(c->IsInvoking("Once"));
    // 29 frames are about 0.483 s, just short of the delay; the 30th reaches 0.5 s.
    Frames(29);
    EXPECT_EQ(c->once, 0);
    Frames(1);
    EXPECT_EQ(c->once, 1);
    EXPECT_FALSE(c->IsInvoking("Once"));
    Frames(60);
    EXPECT_EQ(c->once, 1);
}

TEST_F(Scheduling, RepeatingCallKeepsItsRateAndCancels) {
    c->InvokeRepeating("Tick", 0.f, 0.25f);
    Frames(60);  // calls at 0, .25, .5, .75, 1.0
    EXPECT_EQ(c->ticks, 5);
    c->CancelInvoke("Tick");
    EXPECT_FALSE(c->IsInvoking("Tick"));
    Frames(60);
    EXPECT_EQ(c->ticks, 5);
}

TEST_F(Scheduling, CancelAllAndCancelOneName) {
    c->Invoke("Once", 0.1f);
    c->InvokeRepeating("Tick", 0.1f, 0.1f);
    c->CancelInvoke("Once");
    EXPECT_TRUE(c->IsInvoking());
    Frames(12);
    EXPECT_EQ(c->once, 0);
    EXPECT_GT(c->ticks, 0);
    c->CancelInvoke();
    EXPECT_FALSE(c->IsInvoking());
    int before = c->ticks;
    Frames(30);
    EXPECT_EQ(c->ticks, before);
}

TEST_F(Scheduling, ScaledCallsStandStillAtTimeScaleZeroUnscaledOnesRun) {
    engine.time().SetTimeScale(0.f);
    c->Invoke("Once", 0.1f);
    c->InvokeUnscaled("Tick", 0.1f);
    Frames(60);
    EXPECT_EQ(c->once, 0);
    EXPECT_EQ(c->ticks, 1);
    engine.time().SetTimeScale(1.f);
    // None of Once's delay ran down while the scale was 0, so the full 0.1 s is still ahead: six
    // frames, plus one to spare for rounding.
    Frames(7);
    EXPECT_EQ(c->once, 1);
}

TEST_F(Scheduling, ZeroDelayReinvokeRunsOncePerFrame) {
    c->Invoke("Again", 0.f);
    Frames(3);
    // Each frame runs one call, which leaves the next one pending.
    EXPECT_EQ(c->self, 3);
}

TEST_F(Scheduling, CallsDieWithTheirComponent) {
    c->Invoke("Once", 0.1f);
    engine.Destroy(c->node());
    // Half a second goes well past the 0.1 s delay, so the call's due time passes with its
    // component gone.
    Frames(30);  // nothing to call into; must not crash
    EXPECT_EQ(engine.scheduler().pendingCount(), 0u);
}

TEST_F(Scheduling, UnknownMethodIsLoggedNotScheduled) {
    LogCapture log;
    c->Invoke("Missing", 0.f);
    // No frame has run: the name is looked up when Invoke is called, not when the call falls due.
    EXPECT_FALSE(c->IsInvoking());
    EXPECT_TRUE(log.Contains(LogLevel::Error, "Missing"));
}

}  // namespace
