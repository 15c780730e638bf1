#pragma once
// The SDK's bridge over the game's application object. Made with an application it forwards to that
// one while it lives; made without, it asks GameApplication::Instance at every call, so the SDK
// follows the application object of the run it is used in (and hears none before main made it).
#include "engine/core/object.h"
#include "sdk/zp_bridge.h"

class ZPApplication;

namespace Quillarbor {

class ZPApplicationBridge : public ZPBridge {
public:
    ZPApplicationBridge() = default;
    explicit ZPApplicationBridge(ZPApplication* application);

    using ZPBridge::ReadAllText;
    // A fault too when the application object is gone: the file may be there.
    std::optional<std::string> ReadAllText(const std::string& fileName, bool& readFault) override;
    bool WriteAllText(const std::string& fileName, const std::string& text) override;
    // Beside the file in the application's data folder.
    bool MoveAside(const std::string& fileName) override;
    void SetKeyValue2NativeCode(const std::string& key, const std::string& value) override;
    std::optional<std::string> GetKeyValueFromNativeCode(const std::string& key) override;
    // False when the application object is gone.
    bool debug() override;
    // Empty when the application object is gone.
    std::string hostPlatform() override;

private:
    // None, logged, when the given application is gone or no application object can be had.
    ZPApplication* Application(const char* operation) const;

    engine::Weak<ZPApplication> application_;
    bool given_ = false;
};

}  // namespace Quillarbor
