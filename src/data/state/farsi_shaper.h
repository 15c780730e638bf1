#pragma once
// Farsi (and any Arabic-script) text for display: diacritics dropped, letters joined into presentation
// forms in logical order (the layout reorders each line it breaks); Western digits as they are. Installed
// as the engine's TextShaper, which the application switches on for the Farsi edition.
#include <string>
#include <string_view>

class FarsiShaper {
public:
    FarsiShaper() = delete;

    // A text that cannot be shaped (invalid UTF-8, an ICU failure) comes back unchanged, logged.
    static std::string Shape(std::string_view text);
    // Makes Shape the engine's right-to-left shaper; switching it on is the caller's choice.
    static void Install();
};
