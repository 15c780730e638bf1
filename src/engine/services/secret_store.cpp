/*
 * Keeps named secrets in a map in memory and mirrors them to one JSON object on disk. The file is
 * read once, at construction, and lookups are answered from the map after that. Each change goes
 * into the map first and then rewrites the whole file, so a change whose write failed still goes
 * out with the next write that succeeds.
 */
#include "engine/services/secret_store.h"

#include <sys/stat.h>

#include <nlohmann/json.hpp>

#include "engine/core/log.h"
#include "engine/resources/json_values.h"
#include "engine/services/files.h"

namespace engine {

namespace fs = std::filesystem;

SecretStore::SecretStore() = default;

SecretStore::SecretStore(fs::path folder) : file_(std::move(folder) / kFileName) {
    Load();
}

void SecretStore::Load() {
    struct stat st {};
    if (::stat(file_.c_str(), &st) != 0) return;
    // The mask picks the group and other bits: 0644 gives 044 and is narrowed, 0600 gives 0 and is
    // left alone.
    if ((st.st_mode & 077) != 0) {
        LOG_WARN("secrets") << file_.string() << " could be read by other users; narrowing it to the owner";
        if (::chmod(file_.c_str(), 0600) != 0)
            LOG_ERROR("secrets") << "cannot narrow the mode of " << file_.string();
    }
    auto text = Files::ReadAll(file_);
    if (!text) return;
    // Parse errors may quote the text: keep the message out of the log.
    nlohmann::json doc;
    std::string error;
    bool readable = json::Parse(*text, doc, error) && doc.is_object();
    // One value that is not a string rejects the whole file, so nothing is loaded in part and the
    // get<std::string> below cannot throw on a type mismatch.
    if (readable)
        for (const auto& [name, value] : doc.items())
            readable = readable && value.is_string();
    if (!readable) {
        fs::path aside = Files::MoveAside(file_);
        LOG_ERROR("secrets") << file_.string() << " is not a secrets file; "
                             << (aside.empty() ? "it stays where it is" : "moved it to " + aside.string())
                             << " and starting without secrets";
        return;
    }
    for (const auto& [name, value] : doc.items())
        values_.emplace(name, value.get<std::string>());
}

std::optional<std::string> SecretStore::Get(std::string_view name) const {
    auto it = values_.find(name);
    if (it == values_.end()) return std::nullopt;
    return it->second;
}

bool SecretStore::Set(std::string_view name, std::string_view value) {
    values_.insert_or_assign(std::string(name), std::string(value));
    return Write();
}

bool SecretStore::Remove(std::string_view name) {
    auto it = values_.find(name);
    // A missing name already counts as removed, so the file is not rewritten.
    if (it == values_.end()) return true;
    values_.erase(it);
    return Write();
}

bool SecretStore::Write() {
    // Without a file the map is the whole store, and a change to it counts as saved.
    if (file_.empty()) return true;
    nlohmann::json doc = nlohmann::json::object();
    for (const auto& [name, value] : values_)
        doc[name] = value;
    // Invalid UTF-8 in a value is replaced rather than thrown about.
    std::string text = doc.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    if (!Files::CreateFolder(file_.parent_path()) || !Files::WriteAll(file_, text, 0600)) {
        LOG_ERROR("secrets") << "secrets were not saved to " << file_.string();
        return false;
    }
    return true;
}

}  // namespace engine
