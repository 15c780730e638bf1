/*
 * Forwards the SDK's file, key/value and platform calls to the game's application object. Every
 * method first resolves that object through Application, which logs the operation's name when
 * there is none, and then returns its own failure value. MoveAside does its work here, on the data
 * folder from the application's engine settings, while the others delegate to the application.
 */
#include "sdk/zp_application_bridge.h"

#include "app/game_application.h"
#include "engine/services/files.h"
#include "engine/services/service_settings.h"
#include "sdk/zp_debug.h"

namespace Quillarbor {

// given_ remembers that an application was passed, since an emptied weak reference looks the same
// as one never set. A null pointer counts as not given.
ZPApplicationBridge::ZPApplicationBridge(ZPApplication* application)
    : application_(application), given_(application != nullptr) {}

ZPApplication* ZPApplicationBridge::Application(const char* operation) const {
    // A given application that has died is not replaced by the current instance: the result is
    // none, so the bridge never switches to another object.
    ZPApplication* application = given_ ? application_.get() : GameApplication::Instance();
    if (!application) ZPDebug::LogError(std::string(operation) + ": the application object is gone");
    return application;
}

std::optional<std::string> ZPApplicationBridge::ReadAllText(const std::string& fileName, bool& readFault) {
    ZPApplication* application = Application("ReadAllText");
    if (!application) {
        // Reported as a fault rather than a missing file, so the caller does not write over a file
        // that may exist.
        readFault = true;
        return std::nullopt;
    }
    return application->ReadAllText(fileName, readFault);
}

bool ZPApplicationBridge::WriteAllText(const std::string& fileName, const std::string& text) {
    ZPApplication* application = Application("WriteAllText");
    return application && application->WriteAllText(fileName, text);
}

bool ZPApplicationBridge::MoveAside(const std::string& fileName) {
    ZPApplication* application = Application("MoveAside");
    if (!application) return false;
    const auto* settings = engine::ServiceSettings::Of(application->engine());
    // With an empty folder there is no known place to look, so this fails instead of reporting the
    // file as moved.
    if (!settings || settings->dataDir.empty()) {
        ZPDebug::LogError("MoveAside " + fileName + ": no data folder");
        return false;
    }
    auto path = engine::Files::Join(settings->dataDir, fileName);
    if (!path) return false;
    // No file under that name already meets the goal, so this is success and not an error.
    if (!engine::Files::Exists(*path)) return true;
    // The engine call returns a text, and an empty one means that the rename failed.
    return !engine::Files::MoveAside(*path).empty();
}

void ZPApplicationBridge::SetKeyValue2NativeCode(const std::string& key, const std::string& value) {
    if (ZPApplication* application = Application("SetKeyValue2NativeCode"))
        application->SetKeyValue2NativeCode(key, value);
}

std::optional<std::string> ZPApplicationBridge::GetKeyValueFromNativeCode(const std::string& key) {
    ZPApplication* application = Application("GetKeyValueFromNativeCode");
    // The caller gets the same none as for a key without a value; only the logged line tells the
    // two apart.
    if (!application) return std::nullopt;
    return application->GetKeyValueFromNativeCode(key);
}

bool ZPApplicationBridge::debug() {
    ZPApplication* application = Application("debug");
    return application && application->debug();
}

std::string ZPApplicationBridge::hostPlatform() {
    ZPApplication* application = Application("hostPlatform");
    return application ? application->hostPlatform() : std::string();
}

}  // namespace Quillarbor
