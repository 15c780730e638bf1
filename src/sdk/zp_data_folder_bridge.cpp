/*
 * Serves file requests from one folder and key/value requests from a map in memory. A file method
 * first joins the name to the folder, and when that gives no path it returns its own failure value
 * without touching a file.
 */
#include "sdk/zp_data_folder_bridge.h"

#include "engine/services/files.h"

namespace Quillarbor {

std::optional<std::string> ZPDataFolderBridge::ReadAllText(const std::string& fileName) {
    auto path = engine::Files::Join(folder_, fileName);
    if (!path) return std::nullopt;
    return engine::Files::ReadAll(*path);
}

bool ZPDataFolderBridge::WriteAllText(const std::string& fileName, const std::string& text) {
    auto path = engine::Files::Join(folder_, fileName);
    return path && engine::Files::WriteAll(*path, text);
}

bool ZPDataFolderBridge::MoveAside(const std::string& fileName) {
    auto path = engine::Files::Join(folder_, fileName);
    if (!path) return false;
    // A file that is not there counts as moved, so a caller that must clear the name before
    // writing can go on.
    if (!engine::Files::Exists(*path)) return true;
    return !engine::Files::MoveAside(*path).empty();
}

void ZPDataFolderBridge::SetKeyValue2NativeCode(const std::string& key, const std::string& value) {
    native_[key] = value;
}

std::optional<std::string> ZPDataFolderBridge::GetKeyValueFromNativeCode(const std::string& key) {
    auto it = native_.find(key);
    // A missing key gives no value, which stays distinct from a stored empty text.
    if (it == native_.end()) return std::nullopt;
    return it->second;
}

}  // namespace Quillarbor
