#pragma once
// The SDK's bridge over a data folder of its own: files through the engine's Files (whole-file
// replacement by rename), native key/values in memory, as on the desktop. A stand-in for the
// application object's bridge where there is none.
#include <filesystem>
#include <map>

#include "sdk/zp_bridge.h"

namespace Quillarbor {

class ZPDataFolderBridge : public ZPBridge {
public:
    explicit ZPDataFolderBridge(std::filesystem::path folder) : folder_(std::move(folder)) {}

    std::optional<std::string> ReadAllText(const std::string& fileName) override;
    bool WriteAllText(const std::string& fileName, const std::string& text) override;
    bool MoveAside(const std::string& fileName) override;
    void SetKeyValue2NativeCode(const std::string& key, const std::string& value) override;
    std::optional<std::string> GetKeyValueFromNativeCode(const std::string& key) override;

    const std::filesystem::path& folder() const { return folder_; }

private:
    std::filesystem::path folder_;
    std::map<std::string, std::string> native_;
};

}  // namespace Quillarbor
