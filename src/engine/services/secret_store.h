#pragma once
// Secrets (login tokens) kept apart from the key-value store, in one file that only the user may
// read (mode 0600) in the data folder. The file is not encrypted: the protection is the file mode.
// No value ever reaches a log line; names may.
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/engine.h"

namespace engine {

class SecretStore : public Subsystem {
public:
    static constexpr const char* kFileName = "secrets.json";

    // Nothing on disk (tests).
    SecretStore();
    // Reads folder/secrets.json. An unreadable file is moved aside with an error line; a file that
    // others may read is narrowed to 0600 with a warning.
    explicit SecretStore(std::filesystem::path folder);

    std::optional<std::string> Get(std::string_view name) const;
    // Written to disk at once; false, with a log line, when the file could not be written.
    bool Set(std::string_view name, std::string_view value);
    bool Remove(std::string_view name);

    const std::filesystem::path& file() const { return file_; }

    static SecretStore* Of(Engine& engine) { return engine.GetSubsystem<SecretStore>(); }

private:
    void Load();
    bool Write();

    std::filesystem::path file_;
    std::map<std::string, std::string, std::less<>> values_;
};

}  // namespace engine
