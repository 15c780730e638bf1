#pragma once
// SDL's events in the engine's terms: pointer and keys into Input (positions in drawable pixels from the
// lower left), focus and minimising to the application, the close button as a quit request. Kept apart
// from the window so tests can feed it events without one.
#include <SDL2/SDL.h>

#include "engine/core/mathx.h"

namespace engine {

class Engine;
class Input;

struct WindowMetrics {
    Vec2 windowSize{540.f, 960.f};    // in SDL's window units, which mouse events use
    Vec2 drawableSize{540.f, 960.f};  // in pixels
};

void TranslateEvent(const SDL_Event& event, Engine& engine, Input& input, const WindowMetrics& metrics);

}  // namespace engine
