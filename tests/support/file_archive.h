#pragma once
// The framework's Archive over a store the test opens on a file, as it is over the engine's store in the
// game; the test points kv at the store.
#include <string_view>

#include "core/i_archive.h"
#include "engine/services/key_value_store.h"

namespace testsupport {

class FileArchive : public IArchive {
public:
    engine::KeyValueStore* kv = nullptr;
    int GetInt(std::string_view key) override { return kv->GetInt(key, 0); }
    bool GetBool(std::string_view key, bool d) override { return kv->HasKey(key) ? kv->GetInt(key) == 1 : d; }
    void SetInt(std::string_view key, int value) override { kv->SetInt(key, value); }
    void SetBool(std::string_view key, bool value) override { kv->SetInt(key, value ? 1 : 0); }
    bool HasKey(std::string_view key) override { return kv->HasKey(key); }
    void Save() override { kv->Save(); }
};

}  // namespace testsupport
