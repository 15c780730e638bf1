#pragma once
// The game's store of small saved values (currencies, flags, progress): each key holds one int, float
// or text value. Changes stay in memory until Save, which writes them to SQLite in one transaction;
// once Save has returned true, a crash or a kill loses none of them. A store file that cannot be
// read is moved aside and a fresh one started, so the game always starts. One that can be read but not
// written (a read-only file or folder, a full disk) is read as it is, so the saved game still shows,
// and nothing is saved that run.
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <variant>

#include "engine/core/engine.h"
#include "engine/core/test_seam.h"

struct sqlite3;

namespace engine {

class KeyValueStore : public Subsystem {
public:
    static constexpr const char* kFileName = "keyvalue.db";

    // Values in memory only: nothing reaches the disk (tests).
    KeyValueStore();
    // Opens or creates the store file and its folder. A file another process holds busy (two copies
    // of the game starting together) is tried again for a moment. A corrupt file is moved aside, with
    // an error line, for a fresh one. A file that cannot be written is read without writing to it and
    // its values kept in memory for the run, with an error line; when no file can be used at all the
    // values start empty in memory, with an error line.
    explicit KeyValueStore(std::filesystem::path file);
    // Saves what is pending.
    ~KeyValueStore() override;
    KeyValueStore(const KeyValueStore&) = delete;
    KeyValueStore& operator=(const KeyValueStore&) = delete;

    // A key holding another kind of value answers the fallback: an int is never read as text.
    int GetInt(std::string_view key, int fallback = 0) const;
    float GetFloat(std::string_view key, float fallback = 0.f) const;
    std::string GetString(std::string_view key, std::string_view fallback = {}) const;

    void SetInt(std::string_view key, int value);
    // NaN is refused (SQLite cannot keep it); the key keeps its value.
    void SetFloat(std::string_view key, float value);
    void SetString(std::string_view key, std::string_view value);

    bool HasKey(std::string_view key) const;
    void DeleteKey(std::string_view key);
    void DeleteAll();

    // Writes every change since the last save. False, with an error line, when the disk refused
    // them; they stay pending and the next Save tries again. Always false for a store standing in
    // for a file that could not be used (its error was logged at open).
    bool Save();

    // Passed right after each commit of any store of the process, before Save returns (crash tests end
    // the process there as a kill would).
    static inline TestSeam<> committedSeam;

    // False for an in-memory store, also one standing in for a file that could not be used.
    bool persistent() const { return db_ != nullptr; }
    // A store for a file whose saves do not reach it: one standing in for a file it could not write
    // (from the open), or one whose last save the disk refused (until a save succeeds again).
    bool savesFail() const { return !file_.empty() && (!db_ || lastSaveFailed_); }
    // Raised once each time savesFail turns true after a save; not for a store that could not
    // write its file from the open (callers check savesFail at the start).
    Event<> savesStopped;
    bool hasUnsavedChanges() const { return cleared_ || !dirty_.empty(); }
    const std::filesystem::path& file() const { return file_; }

    static KeyValueStore* Of(Engine& engine) { return engine.GetSubsystem<KeyValueStore>(); }

private:
    using Value = std::variant<int, float, std::string>;
    enum class OpenResult { Ok, Corrupt, Busy, Failed };

    static OpenResult ResultOf(int rc);
    OpenResult OpenWhenFree(std::string& why);
    OpenResult Open(std::string& why);
    OpenResult OpenReadOnly(std::string& why);
    OpenResult ReadOnlyWith(const char* uriParameters, std::string& why);
    OpenResult Check(std::string& why, bool& hasTable);
    OpenResult Load(std::string& why);
    bool WritePending(std::string& why);
    void Close();
    void Set(std::string_view key, Value value);

    std::filesystem::path file_;
    sqlite3* db_ = nullptr;
    std::map<std::string, Value, std::less<>> values_;
    std::set<std::string, std::less<>> dirty_;
    bool cleared_ = false;
    bool lastSaveFailed_ = false;
};

}  // namespace engine
