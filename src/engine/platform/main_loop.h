#pragma once
// Runs the engine frame after frame. With a window: events in, a frame, the picture out, paced to the
// engine's frame-rate target on the real clock. Headless, or when the run must be repeatable (a fixed
// number of ticks for a screenshot), every frame is the same fixed step and nothing waits. While it
// runs, SIGINT and SIGTERM are a quit request (quit_signals.h).
#include <string>

namespace engine {

class Engine;
class Window;

struct LoopOptions {
    // Frames to run, then stop; below 0: until the game quits.
    long long ticks = -1;
    // Every frame one fixed step, whatever the wall clock says.
    bool steppedClock = false;
    double step = 1.0 / 60.0;
    // After the last tick, the frame goes to this PNG file.
    std::string screenshot;
};

class MainLoop {
public:
    // window may be none (headless).
    MainLoop(Engine& engine, Window* window) : engine_(engine), window_(window) {}
    // The process's exit code: 0, or 1 when a screenshot was asked for and could not be written.
    int Run(const LoopOptions& options);
    long long framesRun() const { return frames_; }

private:
    bool WriteScreenshot(const std::string& path);

    Engine& engine_;
    Window* window_;
    long long frames_ = 0;
};

}  // namespace engine
