#pragma once
// The right-to-left shaper of the text layer. The game installs its Farsi shaping (letters joined into their
// presentation forms, logical order kept) and switches it on for that edition; the layout reorders each line
// it breaks. Shape returns the text unchanged while it is off or nothing is installed.
#include <functional>
#include <string>
#include <string_view>

namespace engine {

class TextShaper {
public:
    using Function = std::function<std::string(std::string_view)>;

    static void Install(Function shaper);
    static void SetEnabled(bool enabled);
    static bool enabled();
    static std::string Shape(std::string_view text);
    // Off and nothing installed, for tests.
    static void Reset();
};

}  // namespace engine
