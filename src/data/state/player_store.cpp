/*
 * Wraps a borrowed key-value store and decides when its changes are saved. Reads and writes pass
 * Usable first, which logs and turns them into fallbacks or no-ops when no store is attached. Each
 * Set* ends in Save, and Save either writes at once or, inside a SaveScope, queues the store for
 * the outermost scope's destructor.
 */
#include "data/state/player_store.h"

#include <algorithm>
#include <charconv>
#include <vector>

#include "engine/core/log.h"
#include "engine/services/key_value_store.h"

namespace {
// The game runs its state on one thread, so the scope is process-wide.
int sScopeDepth = 0;
// Borrowed pointers: a store queued here must outlive the outermost scope, which calls Save on it.
std::vector<engine::KeyValueStore*> sHeldBack;
}  // namespace

PlayerStore::SaveScope::SaveScope() {
    ++sScopeDepth;
}

PlayerStore::SaveScope::~SaveScope() {
    // With two nested scopes the inner one takes the depth from 2 to 1 and returns; the outer one
    // reaches 0 and saves.
    if (--sScopeDepth > 0) return;
    std::vector<engine::KeyValueStore*> held;
    // Emptied before saving, so the next scope starts with nothing queued.
    held.swap(sHeldBack);
    for (engine::KeyValueStore* store : held)
        store->Save();
}

bool PlayerStore::Usable(std::string_view key) const {
    if (store_) return true;
    LOG_ERROR("state") << "no key-value store attached: '" << key << "' is neither read nor saved";
    return false;
}

bool PlayerStore::HasKey(std::string_view key) const {
    return Usable(key) && store_->HasKey(key);
}

int PlayerStore::GetInt(std::string_view key, int fallback) const {
    return Usable(key) ? store_->GetInt(key, fallback) : fallback;
}

float PlayerStore::GetFloat(std::string_view key, float fallback) const {
    return Usable(key) ? store_->GetFloat(key, fallback) : fallback;
}

bool PlayerStore::GetFlag(std::string_view key) const {
    return GetInt(key, 0) == 1;
}

int64_t PlayerStore::GetTime(std::string_view key, int64_t fallback) const {
    if (!Usable(key) || !store_->HasKey(key)) return fallback;
    const std::string text = store_->GetString(key, "");
    int64_t value = 0;
    auto r = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars stops at the first character it can't use, so "12ab" yields 12 without an error;
    // the end-pointer test rejects it. A number too large for 64 bits sets ec.
    if (text.empty() || r.ec != std::errc() || r.ptr != text.data() + text.size()) {
        LOG_ERROR("state") << "saved time '" << key << "' is not a number ('" << text << "'); reading "
                           << fallback;
        return fallback;
    }
    return value;
}

void PlayerStore::PutInt(std::string_view key, int value) {
    if (Usable(key)) store_->SetInt(key, value);
}

void PlayerStore::PutTime(std::string_view key, int64_t value) {
    if (Usable(key)) store_->SetString(key, std::to_string(value));
}

bool PlayerStore::Save() {
    if (!store_) return false;
    if (sScopeDepth > 0) {
        // Queued once however many values change. True here means only postponed: the destructor
        // drops the result of the real save.
        if (std::find(sHeldBack.begin(), sHeldBack.end(), store_) == sHeldBack.end())
            sHeldBack.push_back(store_);
        return true;
    }
    return store_->Save();
}

void PlayerStore::SetInt(std::string_view key, int value) {
    PutInt(key, value);
    Save();
}

void PlayerStore::SetFloat(std::string_view key, float value) {
    if (!Usable(key)) return;
    store_->SetFloat(key, value);
    Save();
}

void PlayerStore::SetFlag(std::string_view key, bool value) {
    SetInt(key, value ? 1 : 0);
}

void PlayerStore::SetTime(std::string_view key, int64_t value) {
    PutTime(key, value);
    Save();
}

std::string PlayerStore::GetString(std::string_view key, std::string_view fallback) const {
    return Usable(key) ? store_->GetString(key, fallback) : std::string(fallback);
}

void PlayerStore::SetString(std::string_view key, std::string_view value) {
    if (!Usable(key)) return;
    store_->SetString(key, value);
    Save();
}
