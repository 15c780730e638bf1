/*
 * Builds the record at first access: the constructor reads the packaged JSON into lists by scene
 * and level plus one set of all paths, or falls back to a default holding a single empty list. The
 * object stays in Slot until ResetForTests empties it, so a reference from Instance must not be
 * kept across a reset.
 */
#include "core/resources_record_manager.h"

#include <nlohmann/json.hpp>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/process_reset.h"
#include "engine/resources/json_values.h"
#include "engine/resources/resources.h"

std::unique_ptr<ResourcesRecordManager>& ResourcesRecordManager::Slot() {
    static std::unique_ptr<ResourcesRecordManager> slot;
    return slot;
}

ResourcesRecordManager& ResourcesRecordManager::Instance() {
    auto& slot = Slot();
    if (!slot) {
        static engine::ProcessResetOnce once;
        once.Arm([] { ResetForTests(); });
        // The constructor is private, so std::make_unique could not call it.
        slot.reset(new ResourcesRecordManager());
    }
    return *slot;
}

void ResourcesRecordManager::ResetForTests() {
    Slot().reset();
}

ResourcesRecordManager::ResourcesRecordManager() {
    ReadRecord();
}

// Only notes the names: they are not checked against the record, and nothing is loaded.
void ResourcesRecordManager::SetLevelIndex(const std::string& scene, const std::string& level) {
    curScene = scene;
    curLevel = level;
}

void ResourcesRecordManager::UseDefaultRecord() {
    // Both containers are cleared first because ReadRecord may have stored some scenes before it
    // met the malformed one.
    recordLoadData.clear();
    allFilePaths.clear();
    recordLoadData[defaultScene][defaultLevel] = {};
}

void ResourcesRecordManager::ReadRecord() {
    // The default record also fills the map with one scene, so a fallback counts as read and is
    // not tried again.
    if (!recordLoadData.empty()) return;
    engine::Engine* current = engine::Engine::Current();
    engine::Resources* resources = current ? engine::Resources::Of(*current) : nullptr;
    const std::string& path = defaultRecordFilePath;
    // Without the record (it is optional) the default one stands, and nothing is logged.
    if (!resources || !resources->Resolve(path, engine::AssetKind::Text)) return UseDefaultRecord();
    std::optional<std::string> text = resources->LoadText(path);
    if (!text) return UseDefaultRecord();

    nlohmann::json doc;
    std::string error;
    const bool read = engine::json::Parse(*text, doc, error);
    auto malformed = [&](const std::string& why) {
        LOG_ERROR("resources") << "resource record '" << path << "' is malformed (" << why
                               << "); the empty default record is used";
        UseDefaultRecord();
    };
    if (!read) return malformed("not JSON: " + error);
    if (!doc.is_object()) return malformed("not an object of scenes");
    for (const auto& [scene, levels] : doc.items()) {
        if (!levels.is_object()) return malformed("scene '" + scene + "' is not an object of levels");
        for (const auto& [level, paths] : levels.items()) {
            if (!paths.is_array()) return malformed("'" + scene + "/" + level + "' is not a list");
            // Indexing creates the entry, so a level with an empty list is still recorded. From
            // {"GameScene": {"public": ["a", "b"], "12": ["a"]}} come lists of two and one paths,
            // while allFilePaths holds just "a" and "b".
            std::vector<std::string>& list = recordLoadData[scene][level];
            for (const auto& p : paths) {
                if (!p.is_string()) return malformed("'" + scene + "/" + level + "' holds a non-text path");
                list.push_back(p.get<std::string>());
                allFilePaths.insert(p.get<std::string>());
            }
        }
    }
}
