/*
 * Maps one SDL event at a time onto calls to the engine or its Input. Quit, focus and minimise
 * events go to the engine, while pointer, key, text and size events go to Input. Mouse positions
 * pass through ToPixels, so they are only as right as the metrics the caller hands in. Nothing is
 * remembered between events, and those without a mapping are dropped.
 */
#include "engine/platform/sdl_events.h"

#include "engine/core/engine.h"
#include "engine/input/input.h"

namespace engine {

namespace {

// Mouse events come in window units, which differ from pixels on a high-density display. With a
// 540x960 window drawn at 1080x1920 the scale is 2: the bottom row, y = 959, becomes 0, and the
// top row, y = 0, becomes 1918. A window size of zero falls back to a scale of 1 rather than
// dividing by it.
Vec2 ToPixels(int x, int y, const WindowMetrics& m) {
    float sx = m.windowSize.x > 0.f ? m.drawableSize.x / m.windowSize.x : 1.f;
    float sy = m.windowSize.y > 0.f ? m.drawableSize.y / m.windowSize.y : 1.f;
    // SDL counts rows down from the top; ours count up from the bottom.
    return Vec2(float(x) * sx, (m.windowSize.y - 1.f - float(y)) * sy);
}

// Only editing and navigation keys are mapped; typed characters come separately as SDL_TEXTINPUT.
// The system's back key counts as Escape and the keypad's Enter as Return. On false, key is left
// unset, so the caller must not use it.
bool KeyOf(SDL_Keycode code, Key& key) {
    switch (code) {
        case SDLK_ESCAPE:
        case SDLK_AC_BACK:
            key = Key::Escape;
            return true;
        case SDLK_BACKSPACE:
            key = Key::Backspace;
            return true;
        case SDLK_DELETE:
            key = Key::Delete;
            return true;
        case SDLK_RETURN:
        case SDLK_KP_ENTER:
            key = Key::Return;
            return true;
        case SDLK_TAB:
            key = Key::Tab;
            return true;
        case SDLK_LEFT:
            key = Key::Left;
            return true;
        case SDLK_RIGHT:
            key = Key::Right;
            return true;
        case SDLK_HOME:
            key = Key::Home;
            return true;
        case SDLK_END:
            key = Key::End;
            return true;
        default:
            return false;
    }
}

// Buttons beyond these three give false and leave out unset.
bool ButtonOf(Uint8 b, PointerButton& out) {
    switch (b) {
        case SDL_BUTTON_LEFT:
            out = PointerButton::Left;
            return true;
        case SDL_BUTTON_RIGHT:
            out = PointerButton::Right;
            return true;
        case SDL_BUTTON_MIDDLE:
            out = PointerButton::Middle;
            return true;
        default:
            return false;
    }
}

}  // namespace

void TranslateEvent(const SDL_Event& e, Engine& engine, Input& input, const WindowMetrics& m) {
    switch (e.type) {
        case SDL_QUIT:
            engine.RequestQuit();
            break;
        case SDL_WINDOWEVENT:
            switch (e.window.event) {
                case SDL_WINDOWEVENT_FOCUS_GAINED:
                    engine.SendFocus(true);
                    break;
                case SDL_WINDOWEVENT_FOCUS_LOST:
                    engine.SendFocus(false);
                    break;
                case SDL_WINDOWEVENT_MINIMIZED:
                    engine.SendPause(true);
                    break;
                case SDL_WINDOWEVENT_RESTORED:
                    engine.SendPause(false);
                    break;
                // The metrics must already hold the new size when this event is translated, as the
                // event's own numbers are not used. A drawable smaller than one pixel is ignored,
                // so Input keeps its last usable size.
                case SDL_WINDOWEVENT_SIZE_CHANGED:
                    if (m.drawableSize.x >= 1.f && m.drawableSize.y >= 1.f)
                        input.SetScreenSize(int(m.drawableSize.x), int(m.drawableSize.y));
                    break;
                default:
                    break;
            }
            break;
        case SDL_MOUSEMOTION:
            input.InjectMouseMove(ToPixels(e.motion.x, e.motion.y, m));
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            PointerButton b;
            // Press and release share this path, and both carry the position at which they
            // happened.
            if (ButtonOf(e.button.button, b))
                input.InjectMouseButton(b, e.type == SDL_MOUSEBUTTONDOWN,
                                        ToPixels(e.button.x, e.button.y, m));
            break;
        }
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            Key k;
            if (!KeyOf(e.key.keysym.sym, k)) break;
            // A held key is one press: Input knows presses, not the system's repeats.
            if (e.key.repeat) break;
            input.InjectKey(k, e.type == SDL_KEYDOWN);
            break;
        }
        case SDL_TEXTINPUT:
            input.InjectText(e.text.text);
            break;
        default:
            break;
    }
}

}  // namespace engine
