#pragma once
// The framework's own saved switches (haptics, sound mutes, A/B groups): ints and bools by key, bools
// kept as the ints 1 and 0. Everything goes to the current engine's key-value store unless a back end
// is plugged in. Setters do not save: every caller saves right after its write.
#include <string_view>

#include "core/i_archive.h"
#include "engine/core/process_reset.h"

class Archive {
public:
    Archive() = delete;

    // Not owned; none (the default) means the key-value store. Plugging one in adds its reset.
    static inline engine::ProcessStatic<IArchive*> archiveInterface{nullptr};

    // 0 when the key is absent.
    static int GetInt(std::string_view key);
    // True exactly when the stored int is 1; an absent key reads as defaultValue.
    static bool GetBool(std::string_view key, bool defaultValue);
    static void SetInt(std::string_view key, int value);
    static void SetBool(std::string_view key, bool value);
    static bool HasKey(std::string_view key);
    static void Save();

    static void ResetForTests() { archiveInterface = nullptr; }
};
