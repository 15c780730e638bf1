// Resumable sequences: every kind of wait, ownership and stopping.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "support/engine_fixture.h"

using namespace engine;

namespace {

// Puts one coroutine per kind of wait on a component and checks on which frame each resumes, and
// what ends it early. A sequence appends a word to steps once it gets past its wait, so the tests
// start it, step frames and look for the word. Calling a member such as Scaled() only makes the
// sequence; handing it to StartCoroutine runs it up to its first wait. Waits are measured against
// frames of a sixtieth of a second, so the frame counts in the tests follow from the wait lengths.
struct Runner : Component {
    std::vector<std::string> steps;
    bool flag = false;

    Coroutine Scaled() {
        co_await WaitForSeconds(0.5);
        steps.push_back("scaled");
    }
    Coroutine Unscaled() {
        co_await WaitForSecondsRealtime(0.5);
        steps.push_back("unscaled");
    }
    // Each pass waits one frame, so Frames(3) adds its word during the third frame after the
    // start.
    Coroutine Frames(int n) {
        for (int i = 0; i < n; ++i)
            co_await NextFrame();
        steps.push_back("frames");
    }
    Coroutine Until() {
        // The condition reads the member flag afresh, so a test releases the wait by setting it
        // between frames.
        co_await WaitUntil([this] { return flag; });
        steps.push_back("until");
    }
    Coroutine Child() {
        co_await WaitForSeconds(0.1);
        steps.push_back("child");
    }
    Coroutine Parent() {
        steps.push_back("parent-begin");
        co_await Child();
        steps.push_back("parent-end");
    }
    // Taken by value, so the suspended sequence keeps its own copy of the handle.
    Coroutine WaitOn(AsyncOperationPtr op) {
        co_await op;
        steps.push_back("async");
    }
    Coroutine Fixed() {
        co_await WaitForFixedUpdate();
        steps.push_back("fixed");
    }
    Coroutine StopsItself() {
        steps.push_back("before");
        // The body is still running here and carries on to the next co_await, where it ends for
        // good.
        StopAllCoroutines();
        co_await NextFrame();
        steps.push_back("after");  // never reached
    }
    Coroutine DeactivatesItself() {
        co_await NextFrame();
        node()->SetActive(false);
        co_await NextFrame();
        steps.push_back("after");  // never reached
    }
};

// Gives each test a new Runner on its own node, with an empty list of steps.
class Coroutines : public testsupport::EngineTest {
protected:
    Runner* r = nullptr;
    void SetUp() override { r = engine.CreateNode("r")->AddComponent<Runner>(); }
    // Tells whether a word was recorded at all, whatever its place in the list.
    bool Has(const std::string& s) const {
        return std::find(r->steps.begin(), r->steps.end(), s) != r->steps.end();
    }
};

TEST_F(Coroutines, AtTimeScaleZeroScaledWaitsStandStillUnscaledOnesRun) {
    engine.time().SetTimeScale(0.f);
    r->StartCoroutine(r->Scaled());
    r->StartCoroutine(r->Unscaled());
    // Two real seconds, well past the half second the unscaled wait needs, while scaled time stays
    // at nought.
    Frames(120);
    EXPECT_TRUE(Has("unscaled"));
    EXPECT_FALSE(Has("scaled"));
    engine.time().SetTimeScale(1.f);
    // 30 frames make exactly 0.5 s; the extra one keeps rounding from deciding the result.
    Frames(31);
    EXPECT_TRUE(Has("scaled"));
}

TEST_F(Coroutines, NextFrameResumesOnTheFollowingFramesOnly) {
    r->StartCoroutine(r->Frames(3));
    Frames(2);
    EXPECT_FALSE(Has("frames"));
    Frames(1);
    EXPECT_TRUE(Has("frames"));
}

TEST_F(Coroutines, ConditionChildAndAsyncWaits) {
    auto op = std::make_shared<AsyncOperation>();
    r->StartCoroutine(r->Until());
    auto parent = r->StartCoroutine(r->Parent());
    r->StartCoroutine(r->WaitOn(op));
    EXPECT_EQ(r->steps, (std::vector<std::string>{"parent-begin"})) << "runs at once up to its first wait";
    // Three frames are 0.05 s, short of the child's 0.1 s wait.
    Frames(3);
    EXPECT_FALSE(Has("until"));
    r->flag = true;
    op->Complete();
    Frames(1);
    EXPECT_TRUE(Has("until"));
    EXPECT_TRUE(Has("async"));
    EXPECT_FALSE(parent.isDone());
    // Brings the total to 8 frames, about 0.133 s, so the child finishes and its parent can go on.
    Frames(4);
    EXPECT_TRUE(Has("child"));
    EXPECT_TRUE(Has("parent-end"));
    EXPECT_TRUE(parent.isDone());
}

TEST_F(Coroutines, FixedStepWaitResumesOnlyWhenAStepRuns) {
    r->StartCoroutine(r->Fixed());
    // Shorter than the 0.02 s step, so the frame passes without a fixed update.
    engine.Step(0.005);
    EXPECT_FALSE(Has("fixed"));
    engine.Step(0.02);
    EXPECT_TRUE(Has("fixed"));
}

TEST_F(Coroutines, StoppedByHandleByOwnerDestroyAndDeactivation) {
    auto h = r->StartCoroutine(r->Scaled());
    r->StopCoroutine(h);
    EXPECT_TRUE(h.isDone());
    r->StartCoroutine(r->Scaled());
    // Only the second sequence is counted; the one stopped by its handle has already left the
    // tally.
    EXPECT_EQ(engine.coroutineCount(), 1u);
    r->StartCoroutine(r->DeactivatesItself());
    // These frames are too short for the half-second wait to finish by itself, so a count of
    // nought must come from the deactivation.
    Frames(3);
    EXPECT_FALSE(Has("after"));
    EXPECT_EQ(engine.coroutineCount(), 0u) << "deactivation stops every sequence of the node";

    r->node()->SetActive(true);
    r->StartCoroutine(r->Scaled());
    engine.Destroy(r->node());
    Frames(60);
    EXPECT_EQ(engine.coroutineCount(), 0u);
}

TEST_F(Coroutines, StoppingItselfEndsAtTheNextSuspension) {
    r->StartCoroutine(r->StopsItself());
    Frames(3);
    EXPECT_TRUE(Has("before"));
    EXPECT_FALSE(Has("after"));
    EXPECT_EQ(engine.coroutineCount(), 0u);
}

TEST_F(Coroutines, RefusedOnAnInactiveNode) {
    LogCapture log;
    r->node()->SetActive(false);
    // The refusal shows in the handle and in the log; nothing is thrown.
    auto h = r->StartCoroutine(r->Scaled());
    EXPECT_FALSE(h.valid());
    EXPECT_TRUE(log.Contains("inactive"));
}

TEST_F(Coroutines, DisablingTheComponentDoesNotStopIt) {
    r->StartCoroutine(r->Frames(2));
    // Switches off the component and leaves its node active; it is the node's deactivation that
    // stops sequences.
    r->SetEnabled(false);
    Frames(2);
    EXPECT_TRUE(Has("frames"));
}

}  // namespace
