#include "core/archive.h"

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/services/key_value_store.h"

namespace {

// Looked up at every call: tests and restarts bring new engines, and a stored pointer would outlive them.
// Without one, reads answer as for an absent key and writes are dropped, with a line naming the key.
engine::KeyValueStore* Store(std::string_view what) {
    engine::Engine* current = engine::Engine::Current();
    engine::KeyValueStore* store = current ? engine::KeyValueStore::Of(*current) : nullptr;
    if (!store) LOG_ERROR("archive") << "no key-value store attached (" << what << ")";
    return store;
}

}  // namespace

int Archive::GetInt(std::string_view key) {
    if (archiveInterface) return archiveInterface->GetInt(key);
    engine::KeyValueStore* store = Store(key);
    return store ? store->GetInt(key, 0) : 0;
}

bool Archive::GetBool(std::string_view key, bool defaultValue) {
    if (archiveInterface) return archiveInterface->GetBool(key, defaultValue);
    engine::KeyValueStore* store = Store(key);
    if (!store || !store->HasKey(key)) return defaultValue;
    return store->GetInt(key, 0) == 1;
}

void Archive::SetInt(std::string_view key, int value) {
    if (archiveInterface) return archiveInterface->SetInt(key, value);
    if (engine::KeyValueStore* store = Store(key)) store->SetInt(key, value);
}

void Archive::SetBool(std::string_view key, bool value) {
    if (archiveInterface) return archiveInterface->SetBool(key, value);
    if (engine::KeyValueStore* store = Store(key)) store->SetInt(key, value ? 1 : 0);
}

bool Archive::HasKey(std::string_view key) {
    if (archiveInterface) return archiveInterface->HasKey(key);
    engine::KeyValueStore* store = Store(key);
    return store && store->HasKey(key);
}

void Archive::Save() {
    if (archiveInterface) return archiveInterface->Save();
    // The store logs its own refusals.
    if (engine::KeyValueStore* store = Store("save")) store->Save();
}
