#pragma once
// The lengths of a race's frames over the game's fixed step. A headless run steps one fixed step a
// frame; a window's frames have the display's length, so some have no step and some two, and what the
// race reads between steps is then read on frames where nothing moved.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <ostream>

#include "engine/core/time.h"

namespace testsupport {

enum class FramePattern {
    stepped,  // one step a frame (0.02 s)
    hz60,     // 1/60 s: one frame in six has no step
    hz30,     // 1/30 s: two steps a frame, one in every third frame
    uneven,   // a loaded machine's frames: 0, 2, 1, 0 and 2 steps in turn
    hz120,    // 1/120 s: a step in every second or third frame
    hz144,    // 1/144 s: a step in every second, third or fourth frame
};

inline const char* NameOf(FramePattern p) {
    switch (p) {
        case FramePattern::stepped:
            return "stepped";
        case FramePattern::hz60:
            return "60Hz";
        case FramePattern::hz30:
            return "30Hz";
        case FramePattern::uneven:
            return "uneven";
        case FramePattern::hz120:
            return "120Hz";
        case FramePattern::hz144:
            return "144Hz";
    }
    return "?";
}

// gtest names a case's pattern, not its bytes.
inline void PrintTo(FramePattern p, std::ostream* os) {
    *os << NameOf(p);
}

// The next frame's length, frame after frame, in the pattern's order.
class FrameClock {
public:
    explicit FrameClock(FramePattern pattern = FramePattern::stepped) : pattern_(pattern) {}

    // The length of the frame about to be stepped on that clock.
    double Next(const engine::Time& t) {
        switch (pattern_) {
            case FramePattern::stepped:
                return kStep;
            case FramePattern::hz60:
                return 1.0 / 60.0;
            case FramePattern::hz30:
                return 1.0 / 30.0;
            case FramePattern::hz120:
                return 1.0 / 120.0;
            case FramePattern::hz144:
                return 1.0 / 144.0;
            case FramePattern::uneven:
                break;
        }
        // Fixed lengths would make 0, 1 and 2 steps only from some phases of the step's accumulator:
        // each frame leaves it half a step from a whole one instead, wherever the frames before left it.
        static constexpr int kSteps[] = {0, 2, 1, 0, 2};
        const int steps = kSteps[next_];
        next_ = (next_ + 1) % (sizeof kSteps / sizeof kSteps[0]);
        const double step = t.fixedDeltaTime();
        // What the accumulator holds, also after a long frame dropped whole steps from it.
        const double waiting = std::fmod(std::max(0.0, t.time() - t.fixedTime()), step);
        const double scaled = (steps + 0.5) * step - waiting;
        // In slow motion a frame stays a frame's length: fewer steps then, as a display shows it.
        if (t.timeScale() <= 0.f) return step;
        return std::clamp(scaled / double(t.timeScale()), 0.001, kLongest);
    }
    FramePattern pattern() const { return pattern_; }

    // The game's fixed step, as a stepped run's frame.
    static constexpr double kStep = 0.02;
    // The longest frame of the uneven pattern, in real seconds.
    static constexpr double kLongest = 0.1;

private:
    FramePattern pattern_;
    size_t next_ = 0;
};

}  // namespace testsupport
