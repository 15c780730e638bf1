#pragma once
// The SDK's few persistent values (device identifier, account id, tracking id, player group) in the
// JSON object of "ZPLocalData.txt", read and written through the bridge, apart from the game's store.
// Setters change memory only: every writer saves right after.
//
// The file is never written over unseen: an instance made before Init has a bridge reads the file
// when Init brings one (values set meanwhile win), and a file that cannot be read or does not read as
// a JSON object is moved aside before the next save replaces it.
#include <memory>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "sdk/singleton.h"
#include "sdk/zp_bridge.h"

class ZPApplication;

namespace Quillarbor {

class ZPLocalData : public Singleton<ZPLocalData> {
public:
    static constexpr const char* kFileName = "ZPLocalData.txt";
    static constexpr const char* ZP_UUID = "ZP_UUID";
    static constexpr const char* ZP_LOGIN_UID = "ZP_LOGIN_UID";
    static constexpr const char* ZP_LOGIN_TOKEN = "ZP_LOGIN_TOKEN";
    static constexpr const char* ZP_TRACK_ID = "ZP_TRACK_ID";
    static constexpr const char* ZP_Player_Group_Count = "ZP_Player_Group_Count";
    static constexpr const char* ZP_Player_Group_ID = "ZP_Player_Group_ID";

    // Keeps the application object as the bridge for the whole run.
    static void Init(ZPApplication* bridge);
    // The same with any bridge (tests bring their own).
    static void Init(std::shared_ptr<ZPBridge> bridge);
    // The bridge given to Init; none before.
    static const std::shared_ptr<ZPBridge>& bridge() { return sBridge; }
    // Drops the instance and the bridge so that a test starts from nothing.
    static void ResetForTests() {
        Singleton<ZPLocalData>::ResetForTests();
        sBridge.reset();
    }

    // The member when it is a JSON integer within 32 bits; anything else (text, wider, absent, null)
    // gives the default.
    int GetInt(std::string_view key, int defaultValue) const;
    // The member when it is JSON text; anything else gives the default.
    std::string GetString(std::string_view key, std::string defaultValue) const;
    void SetInt(std::string_view key, int value);
    void SetString(std::string_view key, std::string value);

    void Save();
    // Writes the whole object; nothing without a bridge. A failure is logged and memory keeps the
    // values for the next save.
    void SaveLocal();

    // The whole file in memory; an object, empty until something is read or set.
    nlohmann::ordered_json sJsonRoot = nlohmann::ordered_json::object();

protected:
    // Loads the file.
    void PreInit() override;

private:
    friend class Singleton<ZPLocalData>;
    ZPLocalData() = default;

    enum class FileState {
        NotRead,     // no bridge yet: the file may hold values this instance has not seen
        Read,        // read, or there was nothing to read
        Unreadable,  // the file cannot be read or is no JSON object: move it aside before writing
    };

    void Load();

    static inline std::shared_ptr<ZPBridge> sBridge;
    FileState fileState_ = FileState::NotRead;
};

}  // namespace Quillarbor
