#include "engine/services/key_value_store.h"

#include <sqlite3.h>

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

#include "engine/core/log.h"
#include "engine/services/files.h"

namespace engine {

namespace fs = std::filesystem;

namespace {

// The kind column; the variant's index.
enum Kind { kInt = 0, kFloat = 1, kText = 2 };

class Statement {
public:
    Statement(sqlite3* db, const char* sql) { rc_ = sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr); }
    ~Statement() { sqlite3_finalize(stmt_); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    bool ok() const { return rc_ == SQLITE_OK; }
    int rc() const { return rc_; }
    sqlite3_stmt* get() const { return stmt_; }

private:
    sqlite3_stmt* stmt_ = nullptr;
    int rc_ = SQLITE_OK;
};

bool IsCorruption(int rc) {
    rc &= 0xff;
    return rc == SQLITE_CORRUPT || rc == SQLITE_NOTADB;
}

std::string Describe(sqlite3* db, int rc) {
    std::string text = sqlite3_errstr(rc);
    if (db) {
        std::string detail = sqlite3_errmsg(db);
        if (!detail.empty() && detail != text) text += ": " + detail;
    }
    return text;
}

// The WAL goes along: the player's last saves may be in there.
fs::path MoveStoreAside(const fs::path& file) {
    fs::path aside = Files::MoveAside(file);
    if (aside.empty()) return aside;
    std::error_code ec;
    for (const char* suffix : {"-wal", "-shm"}) {
        fs::path side = file;
        side += suffix;
        if (!fs::exists(side, ec)) continue;
        fs::path sideAside = aside;
        sideAside += suffix;
        fs::rename(side, sideAside, ec);
    }
    return aside;
}

}  // namespace

KeyValueStore::OpenResult KeyValueStore::ResultOf(int rc) {
    if (IsCorruption(rc)) return OpenResult::Corrupt;
    rc &= 0xff;
    return rc == SQLITE_BUSY || rc == SQLITE_LOCKED ? OpenResult::Busy : OpenResult::Failed;
}

KeyValueStore::KeyValueStore() = default;

KeyValueStore::KeyValueStore(fs::path file) : file_(std::move(file)) {
    std::error_code ec;
    if (file_.has_parent_path()) fs::create_directories(file_.parent_path(), ec);
    std::string why;
    OpenResult result = OpenWhenFree(why);
    if (result == OpenResult::Corrupt) {
        fs::path aside = MoveStoreAside(file_);
        if (aside.empty()) {
            LOG_ERROR("kvstore") << "store " << file_.string() << " is unreadable (" << why
                                 << ") and cannot be moved aside";
        } else {
            LOG_ERROR("kvstore") << "store " << file_.string() << " is unreadable (" << why
                                 << "): moved it to " << aside.string() << " and started a fresh store";
            result = OpenWhenFree(why);
        }
    }
    // A file that opens but cannot be written (read-only, or a disk with no room for its log) still
    // holds the player's game: shown as it is, rather than a new player whose run is lost anyway.
    if (result == OpenResult::Failed && Files::IsFile(file_)) {
        std::string readWhy;
        if (OpenReadOnly(readWhy) == OpenResult::Ok) {
            LOG_ERROR("kvstore") << "cannot write the store " << file_.string() << " (" << why
                                 << "): the saved game is read from it as it is, and progress is not "
                                    "being saved this run";
            return;
        }
        why += "; reading it: " + readWhy;
    }
    if (result != OpenResult::Ok) {
        LOG_ERROR("kvstore") << "cannot use the store " << file_.string() << " (" << why
                             << (result == OpenResult::Busy ? ", another process keeps it locked" : "")
                             << "): saved values are kept in memory for this run only, and progress is "
                                "not being saved";
        values_.clear();
    }
}

KeyValueStore::~KeyValueStore() {
    if (hasUnsavedChanges()) Save();
    Close();
}

void KeyValueStore::Close() {
    if (db_) sqlite3_close_v2(db_);
    db_ = nullptr;
}

// Two copies of the game starting on one fresh folder race for the switch to a write-ahead log. It
// needs the file to itself and, where waiting could deadlock, SQLite answers busy at once instead of
// waiting out the busy time-out; so the whole open is tried again, a bounded number of times.
KeyValueStore::OpenResult KeyValueStore::OpenWhenFree(std::string& why) {
    constexpr int kAttempts = 10;
    OpenResult result = Open(why);
    for (int attempt = 1; result == OpenResult::Busy && attempt < kAttempts; ++attempt) {
        LOG_DEBUG("kvstore") << "store " << file_.string() << " is busy (" << why << "); trying again";
        sqlite3_sleep(20 * attempt);
        result = Open(why);
    }
    return result;
}

KeyValueStore::OpenResult KeyValueStore::Open(std::string& why) {
    values_.clear();
    auto fail = [&](int rc) {
        why = Describe(db_, rc);
        Close();
        return ResultOf(rc);
    };
    int rc = sqlite3_open_v2(file_.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc != SQLITE_OK) return fail(rc);
    // SQLite opens a write-protected file for reading without a word; every save would then fail.
    if (sqlite3_db_readonly(db_, "main") == 1) {
        why = "the file is read-only";
        Close();
        return OpenResult::Failed;
    }
    sqlite3_extended_result_codes(db_, 1);
    // Another copy of the game on the same folder holds the lock only for the length of a save.
    sqlite3_busy_timeout(db_, 1000);

    // Checks come first: a file we cannot read must be moved aside exactly as it was found.
    bool hasTable = false;
    if (OpenResult checked = Check(why, hasTable); checked != OpenResult::Ok) return checked;

    // WAL with full sync: a save is one flushed append, and a kill mid-save leaves the previous save.
    {
        Statement wal(db_, "PRAGMA journal_mode=WAL");
        if (!wal.ok()) return fail(wal.rc());
        rc = sqlite3_step(wal.get());
        if (rc != SQLITE_ROW) return fail(rc);
        const auto* mode = reinterpret_cast<const char*>(sqlite3_column_text(wal.get(), 0));
        if (!mode || std::string_view(mode) != "wal")
            LOG_WARN("kvstore") << "store " << file_.string() << " runs without a write-ahead log ("
                                << (mode ? mode : "?") << ")";
    }
    rc = sqlite3_exec(db_, "PRAGMA synchronous=FULL", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) return fail(rc);
    rc = sqlite3_exec(
        db_,
        "CREATE TABLE IF NOT EXISTS kv (key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, value) "
        "WITHOUT ROWID",
        nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) return fail(rc);
    return Load(why);
}

// The file as it was found: its integrity, and whether it holds our table in our layout.
KeyValueStore::OpenResult KeyValueStore::Check(std::string& why, bool& hasTable) {
    auto fail = [&](int rc) {
        why = Describe(db_, rc);
        Close();
        return ResultOf(rc);
    };
    {
        Statement check(db_, "PRAGMA quick_check");
        if (!check.ok()) return fail(check.rc());
        const int rc = sqlite3_step(check.get());
        if (rc != SQLITE_ROW) return fail(rc);
        const auto* verdict = reinterpret_cast<const char*>(sqlite3_column_text(check.get(), 0));
        if (!verdict || std::string_view(verdict) != "ok") {
            why = std::string("integrity check: ") + (verdict ? verdict : "no answer");
            Close();
            return OpenResult::Corrupt;
        }
    }
    Statement table(db_, "SELECT 1 FROM sqlite_master WHERE name = 'kv'");
    if (!table.ok()) return fail(table.rc());
    const int rc = sqlite3_step(table.get());
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) return fail(rc);
    hasTable = rc == SQLITE_ROW;
    if (hasTable) {
        Statement layout(db_, "SELECT key, kind, value FROM kv LIMIT 0");
        if (!layout.ok()) {
            why = "unexpected layout: " + Describe(db_, layout.rc());
            Close();
            return OpenResult::Corrupt;
        }
    }
    return OpenResult::Ok;
}

// Read-only first, which still reads the write-ahead log when its shared index can be had; else
// immutable, which reads the main file alone and needs no lock and no file beside it.
KeyValueStore::OpenResult KeyValueStore::OpenReadOnly(std::string& why) {
    OpenResult result = ReadOnlyWith("mode=ro", why);
    if (result == OpenResult::Ok) return result;
    std::string readOnlyWhy = why;
    result = ReadOnlyWith("immutable=1", why);
    if (result != OpenResult::Ok) return result;
    fs::path wal = file_;
    wal += "-wal";
    std::error_code ec;
    if (fs::file_size(wal, ec) > 0 && !ec)
        LOG_WARN("kvstore") << "the write-ahead log of " << file_.string() << " cannot be read ("
                            << readOnlyWhy << "): the saves kept only there do not show this run";
    return result;
}

KeyValueStore::OpenResult KeyValueStore::ReadOnlyWith(const char* uriParameters, std::string& why) {
    values_.clear();
    // A URI names the file: every byte that means something there is escaped.
    std::string uri = "file:";
    for (unsigned char c : file_.string()) {
        if (std::isalnum(c) || (c != 0 && std::strchr("/-._~", c))) {
            uri += static_cast<char>(c);
        } else {
            char escaped[4];
            std::snprintf(escaped, sizeof escaped, "%%%02X", c);
            uri += escaped;
        }
    }
    uri += std::string("?") + uriParameters;
    int rc = sqlite3_open_v2(uri.c_str(), &db_, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr);
    if (rc != SQLITE_OK) {
        why = Describe(db_, rc);
        Close();
        return ResultOf(rc);
    }
    sqlite3_extended_result_codes(db_, 1);
    bool hasTable = false;
    OpenResult result = Check(why, hasTable);
    if (result == OpenResult::Ok && hasTable) result = Load(why);
    // Nothing is written this run: the values live in memory and the file is let go at once.
    Close();
    return result;
}

KeyValueStore::OpenResult KeyValueStore::Load(std::string& why) {
    Statement select(db_, "SELECT key, kind, value FROM kv");
    if (!select.ok()) {
        const int rc = select.rc();
        why = Describe(db_, rc);
        Close();
        return ResultOf(rc);
    }
    int rc;
    int unreadable = 0;
    sqlite3_stmt* st = select.get();
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        const auto* keyText = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
        std::string key(keyText ? keyText : "", static_cast<size_t>(sqlite3_column_bytes(st, 0)));
        const int kind = sqlite3_column_int(st, 1);
        const int type = sqlite3_column_type(st, 2);
        if (kind == kInt && type == SQLITE_INTEGER) {
            sqlite3_int64 v = sqlite3_column_int64(st, 2);
            if (v >= std::numeric_limits<int>::min() && v <= std::numeric_limits<int>::max()) {
                values_.insert_or_assign(std::move(key), Value(static_cast<int>(v)));
                continue;
            }
        } else if (kind == kFloat && type == SQLITE_FLOAT) {
            values_.insert_or_assign(std::move(key), Value(static_cast<float>(sqlite3_column_double(st, 2))));
            continue;
        } else if (kind == kText && type == SQLITE_TEXT) {
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(st, 2));
            const auto size = static_cast<size_t>(sqlite3_column_bytes(st, 2));
            values_.insert_or_assign(std::move(key), Value(std::string(text ? text : "", size)));
            continue;
        }
        ++unreadable;
    }
    if (rc != SQLITE_DONE) {
        why = Describe(db_, rc);
        Close();
        return ResultOf(rc);
    }
    if (unreadable)
        LOG_WARN("kvstore") << unreadable << " entries of " << file_.string()
                            << " are not in a known form and read as missing";
    return OpenResult::Ok;
}

// --- Values ------------------------------------------------------------------------------------

int KeyValueStore::GetInt(std::string_view key, int fallback) const {
    auto it = values_.find(key);
    if (it == values_.end()) return fallback;
    const int* v = std::get_if<int>(&it->second);
    return v ? *v : fallback;
}

float KeyValueStore::GetFloat(std::string_view key, float fallback) const {
    auto it = values_.find(key);
    if (it == values_.end()) return fallback;
    const float* v = std::get_if<float>(&it->second);
    return v ? *v : fallback;
}

std::string KeyValueStore::GetString(std::string_view key, std::string_view fallback) const {
    auto it = values_.find(key);
    if (it != values_.end())
        if (const std::string* v = std::get_if<std::string>(&it->second)) return *v;
    return std::string(fallback);
}

void KeyValueStore::Set(std::string_view key, Value value) {
    values_.insert_or_assign(std::string(key), std::move(value));
    dirty_.emplace(key);
}

void KeyValueStore::SetInt(std::string_view key, int value) {
    Set(key, Value(value));
}

void KeyValueStore::SetFloat(std::string_view key, float value) {
    if (std::isnan(value)) {
        LOG_WARN("kvstore") << "refused NaN for the key '" << key << "'; it keeps its value";
        return;
    }
    Set(key, Value(value));
}

void KeyValueStore::SetString(std::string_view key, std::string_view value) {
    Set(key, Value(std::string(value)));
}

bool KeyValueStore::HasKey(std::string_view key) const {
    return values_.find(key) != values_.end();
}

void KeyValueStore::DeleteKey(std::string_view key) {
    auto it = values_.find(key);
    if (it != values_.end()) values_.erase(it);
    dirty_.emplace(key);
}

void KeyValueStore::DeleteAll() {
    values_.clear();
    dirty_.clear();
    cleared_ = true;
}

// --- Saving ------------------------------------------------------------------------------------

bool KeyValueStore::Save() {
    if (!hasUnsavedChanges()) return true;
    if (!db_) {
        // A store standing in for a file it could not use has saved nothing: saying so lets the
        // caller tell the player instead of trusting a save that is gone at the next start.
        if (!file_.empty()) return false;
        dirty_.clear();
        cleared_ = false;
        return true;
    }
    std::string why;
    if (!WritePending(why)) {
        sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        LOG_ERROR("kvstore") << "cannot save the store " << file_.string() << " (" << why
                             << "); the changes stay pending, and progress is not being saved";
        if (!lastSaveFailed_) {
            lastSaveFailed_ = true;
            savesStopped.Raise();
        }
        return false;
    }
    if (lastSaveFailed_) LOG_INFO("kvstore") << "the store " << file_.string() << " saves again";
    lastSaveFailed_ = false;
    dirty_.clear();
    cleared_ = false;
    committedSeam();
    return true;
}

bool KeyValueStore::WritePending(std::string& why) {
    auto failed = [&](int rc) {
        why = Describe(db_, rc);
        return false;
    };
    int rc = sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) return failed(rc);
    if (cleared_) {
        rc = sqlite3_exec(db_, "DELETE FROM kv", nullptr, nullptr, nullptr);
        if (rc != SQLITE_OK) return failed(rc);
    }
    Statement upsert(db_, "INSERT OR REPLACE INTO kv (key, kind, value) VALUES (?1, ?2, ?3)");
    Statement erase(db_, "DELETE FROM kv WHERE key = ?1");
    if (!upsert.ok()) return failed(upsert.rc());
    if (!erase.ok()) return failed(erase.rc());
    for (const std::string& key : dirty_) {
        auto it = values_.find(key);
        sqlite3_stmt* st = it == values_.end() ? erase.get() : upsert.get();
        sqlite3_reset(st);
        sqlite3_bind_text(st, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
        if (it != values_.end()) {
            const Value& v = it->second;
            sqlite3_bind_int(st, 2, static_cast<int>(v.index()));
            if (const int* i = std::get_if<int>(&v))
                sqlite3_bind_int(st, 3, *i);
            else if (const float* f = std::get_if<float>(&v))
                sqlite3_bind_double(st, 3, *f);
            else {
                const std::string& s = std::get<std::string>(v);
                sqlite3_bind_text(st, 3, s.data(), static_cast<int>(s.size()), SQLITE_STATIC);
            }
        }
        rc = sqlite3_step(st);
        if (rc != SQLITE_DONE) return failed(rc);
    }
    rc = sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) return failed(rc);
    return true;
}

}  // namespace engine
