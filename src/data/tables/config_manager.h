#pragma once
// Hands every table its text, once per process, in the language fixed at that moment. Tables parse
// their text lazily, at their first lookup.
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/event.h"

class ConfigManager {
public:
    ConfigManager() = delete;

    static inline bool sInitialized = false;
    // Maps the proposed language word to the one used; the last handler's result counts.
    static inline engine::Hook<std::string(std::string)> onLanguageConvert;

    static void Initialize();
    // The text of the packaged resource of exactly that name; none, logged, when it is missing.
    static std::optional<std::string> GetConfigText(std::string_view name);

    // The platform's English name of the system language ("english", "chinesesimplified").
    static void SetSystemLanguageProvider(std::function<std::string()> provider);

    // The texts and the tables live for the process: their first use adds this reset.
    static void ArmReset();
    // Back to the start of a run: no texts, every table empty and unparsed, no hook, no provider.
    static void ResetForTests();
};
