// The frame clock, fixed steps and the documented frame order.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/engine_fixture.h"

using namespace engine;

namespace {

// Drives an engine by hand with chosen frame lengths and checks how real time turns into scaled
// time, fixed steps and ordered callbacks. Counting components and phase handlers record what ran,
// and the expectations read those records once the frames are stepped. The numbers rest on a fixed
// step of 0.02 s, so a frame's length decides whether a step runs in it. The time scale test
// builds a fresh engine per case, so no clock reading carries over from one scale to the next.
class Clock : public testsupport::EngineTest {};

struct FixedCounter : Component {
    int fixed = 0;
    float lastFixedDelta = 0;
    void FixedUpdate() override {
        ++fixed;
        lastFixedDelta = engine().time().deltaTime();
    }
};

TEST_F(Clock, FixedStepsPerRealSecondFollowTheTimeScale) {
    struct Case {
        // Scaled seconds divided by 0.02 give the count: at 0.25 that is 12.5, so 12 whole steps;
        // the check allows one either way for rounding.
        float scale;
        int expectedSteps;
    };
    // One real second at 60 frames per second; the step stays 0.02 s of scaled time.
    for (Case c : {Case{1.f, 50}, Case{0.25f, 12}, Case{0.f, 0}}) {
        Engine e;
        auto* counter = e.CreateNode("c")->AddComponent<FixedCounter>();
        e.time().SetTimeScale(c.scale);
        for (int i = 0; i < 60; ++i)
            e.Step(testsupport::kFrame);
        EXPECT_NEAR(counter->fixed, c.expectedSteps, 1) << "time scale " << c.scale;
        if (c.expectedSteps > 0) {
            EXPECT_FLOAT_EQ(counter->lastFixedDelta, 0.02f) << "step length never scales";
        }
        EXPECT_NEAR(e.time().time(), c.scale * 1.0, 1e-4);
        EXPECT_NEAR(e.time().unscaledTime(), 1.0, 1e-4);
    }
}

TEST_F(Clock, LongFrameIsCappedAndDropsTheExcess) {
    auto* counter = engine.CreateNode("c")->AddComponent<FixedCounter>();
    engine.time().SetMaxFixedStepsPerFrame(5);
    // The clamped third of a second would hold 16 steps of 0.02 s, so it is the cap of 5 that
    // decides the count.
    engine.Step(10.0);  // a stall: delta is clamped to the maximum, steps to the cap
    EXPECT_EQ(counter->fixed, 5);
    EXPECT_NEAR(engine.time().deltaTime(), 1.0 / 3.0, 1e-5);
    // A frame of no length adds no time, so a step here could only come from time left over.
    engine.Step(0.0);
    EXPECT_EQ(counter->fixed, 5) << "the dropped time does not come back later";
    EXPECT_NEAR(engine.time().realtimeSinceStartup(), 10.0, 1e-9);
}

TEST_F(Clock, FrameRunsInTheDocumentedOrder) {
    std::vector<std::string> order;
    struct Probe : Component {
        // A local struct cannot use the test's local variables, so the list comes in by pointer.
        std::vector<std::string>* order;
        explicit Probe(std::vector<std::string>* o) : order(o) {}
        void Awake() override {
            RegisterMethod("Call", [this] { order->push_back("invoke"); });
        }
        void Start() override {
            order->push_back("start");
            // Called in the first 0.02 s frame, so it falls due in the second, the one whose order
            // is checked.
            Invoke("Call", 0.02f);
            StartCoroutine(Seq());
        }
        Coroutine Seq() {
            co_await NextFrame();
            order->push_back("coroutine");
            co_await WaitForEndOfFrame();
            order->push_back("endOfFrame");
        }
        void FixedUpdate() override { order->push_back("fixed"); }
        void Update() override { order->push_back("update"); }
        void LateUpdate() override { order->push_back("late"); }
        void OnDestroy() override { order->push_back("destroy"); }
    };
    engine.AddPhaseHandler(Phase::Input, [&] { order.push_back("input"); });
    engine.AddPhaseHandler(Phase::FixedStep, [&] { order.push_back("physics"); });
    engine.AddPhaseHandler(Phase::Animate, [&] { order.push_back("tweens"); });
    engine.AddPhaseHandler(Phase::Render, [&] { order.push_back("render"); });
    Node* n = engine.CreateNode("n");
    n->AddComponent<Probe>(&order);

    engine.Step(0.02);
    // Drops the first frame's entries, "start" among them.
    order.clear();
    engine.Destroy(n, 0.02f);  // goes at the end of the next frame
    engine.Step(0.02);
    EXPECT_EQ(order, (std::vector<std::string>{"input", "fixed", "physics", "update", "invoke", "coroutine",
                                               "tweens", "late", "endOfFrame", "destroy", "render"}));
}

TEST_F(Clock, PhaseHandlersRunByOrderAndCanBeRemoved) {
    std::vector<int> seen;
    engine.AddPhaseHandler(
        Phase::Animate, [&] { seen.push_back(2); }, 10);
    // Registered second but runs first, since -5 sorts before 10; the two handlers at 10 keep the
    // order they were added in.
    auto t = engine.AddPhaseHandler(
        Phase::Animate, [&] { seen.push_back(1); }, -5);
    engine.AddPhaseHandler(
        Phase::Animate, [&] { seen.push_back(3); }, 10);
    Frames(1);
    EXPECT_EQ(seen, (std::vector<int>{1, 2, 3}));
    engine.RemovePhaseHandler(t);
    seen.clear();
    Frames(1);
    EXPECT_EQ(seen, (std::vector<int>{2, 3}));
}

TEST_F(Clock, NegativeTimeScaleCountsAsZero) {
    engine.time().SetTimeScale(-2.f);
    Frames(10);
    EXPECT_EQ(engine.time().time(), 0.0);
    EXPECT_EQ(engine.time().frameCount(), 10);
}

}  // namespace
