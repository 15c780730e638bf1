/*
 * Drives the engine one frame at a time and turns the outcome into an exit code. Each pass of Run
 * checks whether to stop, pumps the window's events, steps the engine, reads the picture if this
 * is the last frame and one was asked for, then swaps and waits. A signal only leaves a mark,
 * which Run turns into a quit request between frames.
 */
#include "engine/platform/main_loop.h"

#include <SDL2/SDL.h>

#include <algorithm>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/platform/quit_signals.h"
#include "engine/platform/screenshot.h"
#include "engine/platform/window.h"
#include "engine/render/render_system.h"
#include "engine/resources/texture.h"

namespace engine {

bool MainLoop::WriteScreenshot(const std::string& path) {
    RenderSystem* rs = RenderSystem::Of(engine_);
    std::shared_ptr<Texture> frame = rs ? rs->ReadPixels() : nullptr;
    if (!frame) {
        LOG_ERROR("app") << "no screenshot: the " << (rs ? rs->backend().name() : "missing")
                         << " renderer has no picture to read";
        return false;
    }
    std::string error;
    if (!SavePng(*frame, path, error)) {
        LOG_ERROR("app") << "no screenshot: " << error;
        return false;
    }
    LOG_INFO("app") << "screenshot of frame " << frames_ << " (" << frame->width() << "x" << frame->height()
                    << ") written to " << path;
    return true;
}

int MainLoop::Run(const LoopOptions& o) {
    const bool stepped = o.steppedClock || !window_;
    const double freq = double(SDL_GetPerformanceFrequency());
    Uint64 last = SDL_GetPerformanceCounter();
    int exitCode = 0;
    // Lives as long as Run does, so the previous handlers are back once Run returns.
    QuitSignals signals;
    while (true) {
        if (int signal = QuitSignals::received(); signal && !engine_.quitRequested()) {
            LOG_INFO("app") << QuitSignals::Name(signal) << " received: quitting";
            engine_.RequestQuit();
        }
        // Tested before the step, so ticks = 0 runs no frame. A quit that arrives through
        // PumpEvents still lets its frame finish.
        if (engine_.quitRequested() || (o.ticks >= 0 && frames_ >= o.ticks)) break;
        Uint64 start = SDL_GetPerformanceCounter();
        if (window_) window_->PumpEvents(engine_);
        // On the real clock this spans from one frame's start to the next, so the swap and the
        // wait of the frame before are counted in.
        double dt = stepped ? o.step : double(start - last) / freq;
        last = start;
        engine_.Step(dt);
        ++frames_;
        const bool lastFrame = o.ticks >= 0 && frames_ >= o.ticks;
        // Read before the swap: afterwards the back buffer's contents are undefined.
        if (lastFrame && !o.screenshot.empty() && !WriteScreenshot(o.screenshot)) exitCode = 1;
        if (window_) window_->Swap();
        if (!stepped) {
            int fps = engine_.time().targetFrameRate();
            if (fps > 0) {
                double spent = double(SDL_GetPerformanceCounter() - start) / freq;
                // At 60 fps with 10 ms spent, about 6.67 ms remain and the cast makes that a 6 ms
                // delay. A remainder of 1 ms or less is not slept at all.
                double wait = 1.0 / double(fps) - spent;
                if (wait > 0.001) SDL_Delay(Uint32(wait * 1000.0));
            }
        }
    }
    // An early quit never reaches the last frame, so the missing picture has to be reported here.
    if (!o.screenshot.empty() && o.ticks >= 0 && frames_ < o.ticks) {
        LOG_ERROR("app") << "no screenshot: the game quit after " << frames_ << " of " << o.ticks
                         << " frames";
        exitCode = 1;
    }
    return exitCode;
}

}  // namespace engine
