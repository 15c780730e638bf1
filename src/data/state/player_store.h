#pragma once
// Typed access to the player's saved values over the engine's key-value store. Every Set* writes and
// saves at once, so a value is on disk when the call returns (there is no save on exit); Put* only
// writes, for the few changes that must reach the disk together in one Save.
//
// A SaveScope holds every Save back until the outermost scope ends, which saves once: changes made in
// it (a grant and the flag that marks it granted, say) reach the disk together or not at all. A change
// event raised in a scope comes before that save: its listeners see the new value, and what they write
// joins the one save.
//
// Flags are the ints 1 and 0 and read true only for a stored 1. Times (64-bit) are decimal text; a
// stored time that does not parse is logged and read as the fallback. Without a store every read
// answers its fallback and every write is dropped, with an error line.
#include <cstdint>
#include <string>
#include <string_view>

namespace engine {
class KeyValueStore;
}

class PlayerStore {
public:
    explicit PlayerStore(engine::KeyValueStore* store) : store_(store) {}

    bool HasKey(std::string_view key) const;

    int GetInt(std::string_view key, int fallback = 0) const;
    float GetFloat(std::string_view key, float fallback = 0.f) const;
    bool GetFlag(std::string_view key) const;
    int64_t GetTime(std::string_view key, int64_t fallback = 0) const;
    std::string GetString(std::string_view key, std::string_view fallback = {}) const;

    void SetInt(std::string_view key, int value);
    void SetFloat(std::string_view key, float value);
    void SetFlag(std::string_view key, bool value);
    void SetTime(std::string_view key, int64_t value);
    void SetString(std::string_view key, std::string_view value);

    void PutInt(std::string_view key, int value);
    void PutTime(std::string_view key, int64_t value);
    // False, logged by the store, when the disk refused the changes.
    bool Save();

    engine::KeyValueStore* store() const { return store_; }

    class SaveScope {
    public:
        SaveScope();
        ~SaveScope();
        SaveScope(const SaveScope&) = delete;
        SaveScope& operator=(const SaveScope&) = delete;
    };

private:
    bool Usable(std::string_view key) const;

    engine::KeyValueStore* store_;
};
