// The service SDK's local data file: read at start, its values taken, one set and the whole saved
// back, through a bridge in memory.
#include <map>
#include <memory>
#include <string>

#include "fuzz_support.h"
#include "sdk/zp_bridge.h"
#include "sdk/zp_local_data.h"

namespace {

// Keeps files in a map instead of on disk. Native values are never found and setting them does
// nothing, so the input reaches the local data only through its file.
class MemoryBridge : public Quillarbor::ZPBridge {
public:
    std::map<std::string, std::string> files;
    using Quillarbor::ZPBridge::ReadAllText;
    // A missing file gives nullopt, while an empty one gives an empty string. The flag stays as
    // the caller set it.
    std::optional<std::string> ReadAllText(const std::string& fileName, bool&) override {
        auto it = files.find(fileName);
        if (it == files.end()) return std::nullopt;
        return it->second;
    }
    bool WriteAllText(const std::string& fileName, const std::string& text) override {
        files[fileName] = text;
        return true;
    }
    // The file is dropped, not kept under another name, so a later read finds none.
    bool MoveAside(const std::string& fileName) override {
        files.erase(fileName);
        return true;
    }
    void SetKeyValue2NativeCode(const std::string&, const std::string&) override {}
    std::optional<std::string> GetKeyValueFromNativeCode(const std::string&) override { return std::nullopt; }
    bool debug() override { return false; }
    std::string hostPlatform() override { return "app"; }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzing::Quiet();
    using Quillarbor::ZPLocalData;
    auto bridge = std::make_shared<MemoryBridge>();
    // The input must be in place before Init hands the bridge over.
    bridge->files[ZPLocalData::kFileName] = std::string(fuzzing::Bytes(data, size));
    ZPLocalData::ResetForTests();
    ZPLocalData::Init(bridge);
    ZPLocalData& local = ZPLocalData::Instance();
    // Each key is read both as a number and as text, whichever the input stored.
    for (const char* key : {ZPLocalData::ZP_UUID, ZPLocalData::ZP_LOGIN_UID, ZPLocalData::ZP_LOGIN_TOKEN,
                            ZPLocalData::ZP_TRACK_ID, ZPLocalData::ZP_Player_Group_ID}) {
        local.GetInt(key, 0);
        local.GetString(key, "");
    }
    local.SetInt(ZPLocalData::ZP_Player_Group_Count, 3);
    local.Save();
    // What was saved reads back (the instance goes, the bridge stays).
    ZPLocalData::Singleton::ResetForTests();
    ZPLocalData::Instance().GetInt(ZPLocalData::ZP_Player_Group_Count, 0);
    // Full reset, so the next input starts with its own bridge.
    ZPLocalData::ResetForTests();
    return 0;
}
