#pragma once
// The game's window: SDL2 with an OpenGL 3.3 core context, portrait phone proportions by default and
// resizable. Where no display exists it can still open hidden on SDL's offscreen driver, which is how
// screenshots and rendering tests get a context without one.
#include <memory>
#include <string>

#include "engine/core/mathx.h"

struct SDL_Window;

namespace engine {

class Engine;

struct WindowSettings {
    std::string title = "motocombat";
    int width = 540;
    int height = 960;
    bool resizable = true;
    bool visible = true;
    // Draw on SDL's offscreen driver (no display needed); the window is never shown.
    bool offscreen = false;
    bool vsync = true;
};

class Window {
public:
    // None, with the reason in error, when SDL or a 3.3 context cannot be had.
    static std::unique_ptr<Window> Open(const WindowSettings& settings, std::string& error);
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // Hands the events since the last call to the engine and its Input, and keeps the Input's screen
    // size and text entry in step with the window.
    void PumpEvents(Engine& engine);
    void Swap();
    Vec2 drawableSize() const;
    Vec2 windowSize() const;
    SDL_Window* handle() const { return window_; }
    bool offscreen() const { return offscreen_; }

private:
    Window() = default;
    SDL_Window* window_ = nullptr;
    void* context_ = nullptr;
    bool offscreen_ = false;
};

}  // namespace engine
