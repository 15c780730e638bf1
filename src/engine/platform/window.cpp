/*
 * Opens an SDL window with an OpenGL context, feeds its events to the engine and shows the
 * finished frames. Open builds the pieces in order: video subsystem, window, context. The
 * destructor takes them down in reverse, also when Open gives up halfway. PumpEvents is the link
 * to Input, and each call brings the screen size and text entry into line before the engine steps.
 */
#include "engine/platform/window.h"

#include <SDL2/SDL.h>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/input/input.h"
#include "engine/platform/sdl_events.h"

namespace engine {

std::unique_ptr<Window> Window::Open(const WindowSettings& s, std::string& error) {
    // SDL picks its video driver during initialisation, so the hint has to be set first.
    if (s.offscreen) SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        error = std::string("no video: ") + SDL_GetError();
        // No Window exists yet whose destructor would do this.
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "");
        return nullptr;
    }
    // The attributes must be set before the window is created, because they decide which pixel
    // format and context it can have.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
    if (s.resizable) flags |= SDL_WINDOW_RESIZABLE;
    flags |= (s.visible && !s.offscreen) ? SDL_WINDOW_SHOWN : SDL_WINDOW_HIDDEN;
    // The constructor is private, so std::make_unique cannot reach it. From here on a plain return
    // is enough on failure: dropping w runs the destructor, which skips whatever was not created.
    auto w = std::unique_ptr<Window>(new Window());
    w->offscreen_ = s.offscreen;
    // A size of zero or less falls back per side, so 0x800 opens as 540x800.
    w->window_ = SDL_CreateWindow(s.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                  s.width > 0 ? s.width : 540, s.height > 0 ? s.height : 960, flags);
    if (!w->window_) {
        error = std::string("no window: ") + SDL_GetError();
        return nullptr;
    }
    w->context_ = SDL_GL_CreateContext(w->window_);
    if (!w->context_) {
        error = std::string("no OpenGL 3.3 context: ") + SDL_GetError();
        return nullptr;
    }
    SDL_GL_MakeCurrent(w->window_, w->context_);
    // Frames are paced by the loop's target; vsync on top where the display has it.
    if (s.vsync && !s.offscreen) SDL_GL_SetSwapInterval(1);
    LOG_INFO("window") << "window " << s.width << "x" << s.height << " on " << SDL_GetCurrentVideoDriver();
    return w;
}

Window::~Window() {
    // The context goes before its window, and the video subsystem last, since both depend on it.
    if (context_) SDL_GL_DeleteContext(context_);
    if (window_) SDL_DestroyWindow(window_);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    if (offscreen_) SDL_SetHint(SDL_HINT_VIDEODRIVER, "");
}

Vec2 Window::drawableSize() const {
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(window_, &w, &h);
    return Vec2(float(w), float(h));
}

Vec2 Window::windowSize() const {
    int w = 0, h = 0;
    SDL_GetWindowSize(window_, &w, &h);
    return Vec2(float(w), float(h));
}

void Window::PumpEvents(Engine& engine) {
    Input* input = Input::Of(engine);
    // The first call creates the Input if the engine has none yet.
    if (!input) input = &engine.AddSubsystem<Input>(engine);
    WindowMetrics m{windowSize(), drawableSize()};
    // Comparing on each call also catches the initial size, for which no size event need arrive.
    if (m.drawableSize.x >= 1.f && m.drawableSize.y >= 1.f &&
        (input->screenWidth() != int(m.drawableSize.x) || input->screenHeight() != int(m.drawableSize.y)))
        input->SetScreenSize(int(m.drawableSize.x), int(m.drawableSize.y));
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        // Refreshed in mid-queue so that this event and the mouse events after it are scaled by
        // the new size.
        if (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
            m = WindowMetrics{windowSize(), drawableSize()};
        TranslateEvent(e, engine, *input, m);
    }
    // SDL is only called when the two disagree, not on each frame.
    if (input->textInputActive() != bool(SDL_IsTextInputActive())) {
        if (input->textInputActive())
            SDL_StartTextInput();
        else
            SDL_StopTextInput();
    }
}

void Window::Swap() {
    SDL_GL_SwapWindow(window_);
}

}  // namespace engine
