/*
 * Holds one shaping function and its on/off switch for the whole process and runs text through
 * them; Install and SetEnabled may come in either order, as shaping needs both.
 */
#include "engine/ui/text_shaper.h"

#include <exception>

#include "engine/core/log.h"
#include "engine/core/process_reset.h"

namespace engine {

namespace {
struct State {
    TextShaper::Function shaper;
    bool enabled = false;
};
State& S() {
    static State s;
    return s;
}
void Arm() {
    static ProcessResetOnce once;
    once.Arm([] { TextShaper::Reset(); });
}
}  // namespace

void TextShaper::Install(Function shaper) {
    Arm();
    S().shaper = std::move(shaper);
}
void TextShaper::SetEnabled(bool enabled) {
    Arm();
    S().enabled = enabled;
}
bool TextShaper::enabled() {
    return S().enabled;
}
void TextShaper::Reset() {
    S() = State{};
}

std::string TextShaper::Shape(std::string_view text) {
    State& s = S();
    if (!s.enabled || !s.shaper) return std::string(text);
    try {
        return s.shaper(text);
    } catch (const std::exception& e) {
        // A shaper that throws a std::exception costs only the shaping: the caller still gets its
        // input back. Other exception types pass through.
        LOG_ERROR("text") << "right-to-left shaping failed (" << e.what() << "); text left as it was";
        return std::string(text);
    }
}

}  // namespace engine
