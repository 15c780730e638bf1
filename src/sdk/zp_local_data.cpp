#include "sdk/zp_local_data.h"

#include <cstdint>
#include <exception>
#include <limits>

#include "engine/resources/json_values.h"
#include "sdk/zp_application_bridge.h"
#include "sdk/zp_debug.h"
#include "sdk/zp_redaction.h"

namespace Quillarbor {

void ZPLocalData::Init(ZPApplication* bridge) {
    if (!bridge) {
        ZPDebug::LogError("ZPLocalData Init: no application object");
        return;
    }
    Init(std::make_shared<ZPApplicationBridge>(bridge));
}

void ZPLocalData::Init(std::shared_ptr<ZPBridge> bridge) {
    ZPDebug::Log("ZPLocalData Init imp");
    ArmReset();
    sBridge = std::move(bridge);
    // An instance made before the bridge came has not seen the file yet.
    if (sBridge && HasInstance() && _instance->fileState_ == FileState::NotRead) _instance->Load();
}

void ZPLocalData::PreInit() {
    Load();
}

void ZPLocalData::Load() {
    std::optional<std::string> text;
    bool readFault = false;
    if (sBridge) text = sBridge->ReadAllText(kFileName, readFault);
    if (readFault) {
        // The ids in it are kept: the next save moves the file aside first.
        ZPDebug::LogError(std::string("ZPLocalData read ex : ") + kFileName + " is there but cannot be read");
        fileState_ = FileState::Unreadable;
        return;
    }
    if (!text || text->empty()) {
        ZPDebug::LogWarning("ZPLocalData read error str is null");
        if (sBridge) fileState_ = FileState::Read;
        return;
    }
    nlohmann::ordered_json parsed;
    std::string error;
    // The text may hold a login token: the line says where and why, and of the text only what the
    // redaction lets through.
    if (!engine::json::Parse(*text, parsed, error)) {
        ZPDebug::LogError("ZPLocalData read ex : " + error + "; the file: " + ZPRedaction::Body(*text));
        fileState_ = FileState::Unreadable;
        return;
    }
    if (!parsed.is_object()) {
        ZPDebug::LogError(std::string("ZPLocalData read ex :") + "the file holds a JSON " +
                          parsed.type_name() + ", not an object");
        fileState_ = FileState::Unreadable;
        return;
    }
    // Values set before the file could be read are newer than the file's.
    parsed.update(sJsonRoot);
    sJsonRoot = std::move(parsed);
    fileState_ = FileState::Read;
}

int ZPLocalData::GetInt(std::string_view key, int defaultValue) const {
    auto it = sJsonRoot.find(key);
    if (it == sJsonRoot.end()) return defaultValue;
    constexpr int64_t kMin = std::numeric_limits<int32_t>::min();
    constexpr int64_t kMax = std::numeric_limits<int32_t>::max();
    if (it->is_number_unsigned()) {
        const uint64_t v = it->get<uint64_t>();
        return v <= static_cast<uint64_t>(kMax) ? static_cast<int>(v) : defaultValue;
    }
    if (it->is_number_integer()) {
        const int64_t v = it->get<int64_t>();
        return v >= kMin && v <= kMax ? static_cast<int>(v) : defaultValue;
    }
    return defaultValue;
}

std::string ZPLocalData::GetString(std::string_view key, std::string defaultValue) const {
    auto it = sJsonRoot.find(key);
    if (it == sJsonRoot.end() || !it->is_string()) return defaultValue;
    return it->get<std::string>();
}

void ZPLocalData::SetInt(std::string_view key, int value) {
    sJsonRoot[std::string(key)] = value;
}

void ZPLocalData::SetString(std::string_view key, std::string value) {
    sJsonRoot[std::string(key)] = std::move(value);
}

void ZPLocalData::Save() {
    SaveLocal();
}

void ZPLocalData::SaveLocal() {
    if (!sBridge) return;
    if (fileState_ == FileState::NotRead) Load();
    if (fileState_ == FileState::Unreadable) {
        if (!sBridge->MoveAside(kFileName)) {
            ZPDebug::LogError(
                "ZPLocalData save ex : the unreadable file could not be moved aside; kept as it is");
            return;
        }
        fileState_ = FileState::Read;
    }
    // Text that is not UTF-8 is saved with replacement characters rather than failing the whole save.
    const std::string text = sJsonRoot.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
    if (!sBridge->WriteAllText(kFileName, text))
        ZPDebug::LogError(std::string("ZPLocalData save ex : cannot write ") + kFileName);
}

}  // namespace Quillarbor
