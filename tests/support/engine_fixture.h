#pragma once
// A fresh engine per test, stepped by hand at 60 frames per second.
#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "engine/core/log.h"

namespace testsupport {

constexpr double kFrame = 1.0 / 60.0;

class EngineTest : public ::testing::Test {
protected:
    engine::Engine engine;

    void Frames(int n, double dt = kFrame) {
        for (int i = 0; i < n; ++i)
            engine.Step(dt);
    }
    // Steps until the scaled clock has advanced by `seconds` (at time scale 1).
    void Seconds(double seconds, double dt = kFrame) { Frames(static_cast<int>(seconds / dt + 0.5), dt); }
};

}  // namespace testsupport
