#pragma once
// The frame clock. Real frame time comes in; scaled time is real time times the global time scale.
// Fixed steps have a constant length of scaled time, so the time scale changes how many run per
// real second, never how long each one is.
#include <cstdint>

namespace engine {

class Time {
public:
    // Scaled seconds since start; inside a fixed step, the fixed-step clock.
    double time() const { return inFixedStep_ ? fixedTime_ : time_; }
    double unscaledTime() const { return unscaledTime_; }
    double realtimeSinceStartup() const { return realtime_; }
    double fixedTime() const { return fixedTime_; }
    // Scaled frame time; inside a fixed step, the fixed step's length.
    float deltaTime() const { return inFixedStep_ ? fixedDeltaTime_ : deltaTime_; }
    float unscaledDeltaTime() const { return unscaledDeltaTime_; }
    float fixedDeltaTime() const { return fixedDeltaTime_; }
    float timeScale() const { return timeScale_; }
    float maximumDeltaTime() const { return maximumDeltaTime_; }
    int maxFixedStepsPerFrame() const { return maxFixedSteps_; }
    int targetFrameRate() const { return targetFrameRate_; }
    int64_t frameCount() const { return frameCount_; }
    bool inFixedStep() const { return inFixedStep_; }

    // Negative values count as 0.
    void SetTimeScale(float scale) { timeScale_ = scale > 0.f ? scale : 0.f; }
    void SetFixedDeltaTime(float seconds) { fixedDeltaTime_ = seconds > 0.0001f ? seconds : 0.0001f; }
    void SetMaximumDeltaTime(float seconds) { maximumDeltaTime_ = seconds > 0.f ? seconds : 0.f; }
    void SetMaxFixedStepsPerFrame(int steps) { maxFixedSteps_ = steps > 0 ? steps : 1; }
    // 0 or less: as fast as the display allows.
    void SetTargetFrameRate(int fps) { targetFrameRate_ = fps; }

private:
    friend class Engine;

    double time_ = 0, unscaledTime_ = 0, realtime_ = 0, fixedTime_ = 0, accumulator_ = 0;
    float deltaTime_ = 0, unscaledDeltaTime_ = 0;
    float fixedDeltaTime_ = 0.02f;
    float timeScale_ = 1.f;
    float maximumDeltaTime_ = 1.f / 3.f;
    int maxFixedSteps_ = 20;
    int targetFrameRate_ = -1;
    int64_t frameCount_ = 0;
    bool inFixedStep_ = false;
};

}  // namespace engine
