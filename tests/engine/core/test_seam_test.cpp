// Its header first: the header has no .cpp of its own to fail on an include it lacks.
#include "engine/core/test_seam.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using engine::TestSeam;
using Seam = TestSeam<int>;

// A seam in a header is passed by static constructors of other files: it must be ready before any runs.
constinit Seam gStaticSeam;

TEST(TestSeam, ItRunsTheHeldFunctionOnlyWhileItsHoldLasts) {
    struct Case {
        const char* name;
        // What the test does with its holds, and the one it keeps; the calls that ran, in order, as
        // "<hold><argument>"; whether the seam is held while the kept hold lasts.
        std::function<Seam::Held(Seam&, std::vector<std::string>&)> steps;
        std::vector<std::string> ran;
        bool heldAfter;
    };
    const auto by = [](const char* who, std::vector<std::string>& ran) {
        return [who, &ran](int n) { ran.push_back(who + std::to_string(n)); };
    };
    const std::vector<Case> cases = {
        {"none held",
         [](Seam& s, auto&) {
             s(1);
             return Seam::Held();
         },
         {},
         false},
        {"held, then ended",
         [&](Seam& s, auto& ran) {
             {
                 auto held = s.Hold(by("a", ran));
                 s(1);
             }
             s(2);
             return Seam::Held();
         },
         {"a1"},
         false},
        {"ended by Release, twice",
         [&](Seam& s, auto& ran) {
             auto held = s.Hold(by("a", ran));
             s(1);
             held.Release();
             held.Release();
             s(2);
             return held;
         },
         {"a1"},
         false},
        {"a moved hold keeps the seam",
         [&](Seam& s, auto& ran) {
             auto held = s.Hold(by("a", ran));
             Seam::Held moved = std::move(held);
             held.Release();
             s(1);
             moved = Seam::Held();
             s(2);
             return moved;
         },
         {"a1"},
         false},
        {"a later hold takes over and the earlier's end leaves it",
         [&](Seam& s, auto& ran) {
             auto first = s.Hold(by("a", ran));
             auto second = s.Hold(by("b", ran));
             s(1);
             first.Release();
             s(2);
             return second;
         },
         {"b1", "b2"},
         true},
        {"a hold of no function passes nothing",
         [](Seam& s, auto&) {
             auto held = s.Hold(nullptr);
             s(1);
             return held;
         },
         {},
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Seam seam;
        std::vector<std::string> ran;
        Seam::Held kept = c.steps(seam, ran);
        EXPECT_EQ(ran, c.ran);
        EXPECT_EQ(seam.held(), c.heldAfter);
        kept.Release();
        EXPECT_FALSE(seam.held());
    }
}

TEST(TestSeam, AStaticSeamIsUnheldFromTheStart) {
    EXPECT_FALSE(gStaticSeam.held());
    gStaticSeam(1);
    int seen = 0;
    auto held = gStaticSeam.Hold([&seen](int n) { seen = n; });
    gStaticSeam(4);
    EXPECT_EQ(seen, 4);
}

// A worker inside the test's function when the test ends its hold: the call finishes with what the
// function captured still there, which goes once the call is done; the worker's next pass runs nothing.
TEST(TestSeam, ACallUnderWayWhenItsHoldEndsFinishesOnItsOwnCopy) {
    Seam seam;
    std::atomic<int> calls{0};
    auto captured = std::make_shared<int>(0);
    std::weak_ptr<int> watch = captured;
    std::promise<void> inside, released;
    std::shared_future<void> releasedNow = released.get_future().share();
    // It touches nothing of its own after the wait, so that a seam that lost it fails below, not here.
    auto held = seam.Hold([captured, &calls, &inside, &releasedNow](int) {
        ++calls;
        inside.set_value();
        releasedNow.wait();
    });
    captured.reset();
    ASSERT_TRUE(seam.held());
    std::thread worker([&] {
        seam(1);
        seam(2);
    });
    // Bounded only so that a seam that never calls fails instead of hanging.
    const bool entered = inside.get_future().wait_for(std::chrono::minutes(1)) == std::future_status::ready;
    held.Release();
    const bool keptThrough = !watch.expired();
    released.set_value();
    worker.join();
    ASSERT_TRUE(entered) << "the worker never ran the held function";
    EXPECT_TRUE(keptThrough) << "the end of the hold took the function from under its call";
    EXPECT_TRUE(watch.expired()) << "the function outlived its last call";
    EXPECT_EQ(calls.load(), 1) << "a pass after the hold ended ran the function";
    EXPECT_FALSE(seam.held());
}

}  // namespace
