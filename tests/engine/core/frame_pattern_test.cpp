// The frame patterns the race tests step with: how many fixed steps each frame runs, wherever the
// frames before left the step's accumulator and at any time scale.
// Its header first: the header has no .cpp of its own to fail on an include it lacks.
#include "support/frame_pattern.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/engine.h"

using testsupport::FrameClock;
using testsupport::FramePattern;

namespace {

struct StepCounter : engine::Component {
    int steps = 0;
    void FixedUpdate() override { ++steps; }
};

// The steps of each of `frames` frames on the pattern, after `prelude` frames of `preludeLength` s.
std::vector<int> StepsPerFrame(FramePattern pattern, int frames, int prelude, double preludeLength,
                               float timeScale = 1.f) {
    engine::Engine e;
    e.time().SetFixedDeltaTime(0.02f);
    auto* counter = e.CreateNode("counter")->AddComponent<StepCounter>();
    for (int i = 0; i < prelude; ++i)
        e.Step(preludeLength);
    e.time().SetTimeScale(timeScale);
    FrameClock clock(pattern);
    std::vector<int> steps;
    for (int i = 0; i < frames; ++i) {
        const int before = counter->steps;
        e.Step(clock.Next(e.time()));
        steps.push_back(counter->steps - before);
    }
    return steps;
}

std::string Text(const std::vector<int>& steps) {
    std::string s;
    for (int n : steps)
        s += char('0' + n);
    return s;
}

std::string Repeat(const std::string& s, int n) {
    std::string all;
    for (int i = 0; i < n; ++i)
        all += s;
    return all;
}

TEST(FramePattern, EachFrameRunsThePatternsStepsFromAnyPhaseOfTheAccumulator) {
    struct Case {
        FramePattern pattern;
        int prelude;
        double preludeLength;
    };
    // Left a whole step's worth short, just short, just over and halfway.
    const Case cases[] = {
        {FramePattern::stepped, 0, 0.0},       {FramePattern::uneven, 0, 0.0},
        {FramePattern::uneven, 1, 0.0199},     {FramePattern::uneven, 3, 0.0067},
        {FramePattern::uneven, 7, 1.0 / 60.0}, {FramePattern::uneven, 1, 0.01},
    };
    for (const Case& c : cases) {
        // The first frame can run no fewer steps than the accumulator already holds.
        std::string steps = Text(StepsPerFrame(c.pattern, 401, c.prelude, c.preludeLength)).substr(1);
        EXPECT_EQ(steps, Repeat(c.pattern == FramePattern::stepped ? "1" : "21020",
                                c.pattern == FramePattern::stepped ? 400 : 80))
            << testsupport::NameOf(c.pattern) << " after " << c.prelude << " frames of " << c.preludeLength;
    }
}

TEST(FramePattern, AWindowsFramesHaveFramesWithNoStepOrTwo) {
    struct Case {
        FramePattern pattern;
        int none, one, two;  // frames of 0, 1 and 2 steps in 600
    };
    for (const Case& c : {Case{FramePattern::hz60, 100, 500, 0}, Case{FramePattern::hz30, 0, 200, 400},
                          Case{FramePattern::uneven, 240, 120, 240}, Case{FramePattern::hz120, 350, 250, 0},
                          Case{FramePattern::hz144, 392, 208, 0}}) {
        int count[3] = {};
        for (int n : StepsPerFrame(c.pattern, 600, 5, 1.0 / 60.0)) {
            ASSERT_LE(n, 2);
            ++count[n];
        }
        EXPECT_NEAR(count[0], c.none, 1) << testsupport::NameOf(c.pattern);
        EXPECT_NEAR(count[1], c.one, 1) << testsupport::NameOf(c.pattern);
        EXPECT_NEAR(count[2], c.two, 1) << testsupport::NameOf(c.pattern);
    }
}

TEST(FramePattern, InSlowMotionTheUnevenFramesStayShortAndRunNoMoreThanTwoSteps) {
    for (float scale : {0.5f, 0.1f, 0.f}) {
        const std::vector<int> steps = StepsPerFrame(FramePattern::uneven, 200, 3, 0.013, scale);
        int total = 0;
        for (int n : steps) {
            EXPECT_LE(n, 2) << "time scale " << scale;
            total += n;
        }
        // Frames of at most 0.1 s: at most 200 * 0.1 * scale / 0.02 steps.
        EXPECT_LE(total, int(200 * FrameClock::kLongest * scale / 0.02) + 1) << "time scale " << scale;
        if (scale > 0.f) {
            EXPECT_GT(total, 0) << "time scale " << scale;
        }
    }
}

}  // namespace
