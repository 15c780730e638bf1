#pragma once
// What the service SDK needs of the platform bridge: whole text files in the data folder, the
// native side's key/values, its debug flag and the host platform. Injected, so the SDK runs in tests without
// an application object.
#include <optional>
#include <string>

namespace Quillarbor {

class ZPBridge {
public:
    virtual ~ZPBridge() = default;

    // The text of the file in the data folder; none when it does not exist. A file that is there but
    // cannot be read is none with readFault set: taken for no file, it would be written over.
    virtual std::optional<std::string> ReadAllText(const std::string& fileName, bool& readFault) = 0;
    // For callers to whom a fault is as good as no file.
    std::optional<std::string> ReadAllText(const std::string& fileName) {
        bool readFault = false;
        return ReadAllText(fileName, readFault);
    }
    // Replaces the file whole (a crash leaves the old text or the new); false, logged, on failure.
    virtual bool WriteAllText(const std::string& fileName, const std::string& text) = 0;
    // Renames a file that cannot be used out of the way, so nothing in it is destroyed; true when it
    // is out of the way (also when there was none).
    virtual bool MoveAside(const std::string& fileName) = 0;

    virtual void SetKeyValue2NativeCode(const std::string& key, const std::string& value) = 0;
    // None when the native side holds nothing under the key.
    virtual std::optional<std::string> GetKeyValueFromNativeCode(const std::string& key) = 0;

    // The native side's debug flag: the SDK then talks to the test servers.
    virtual bool debug() = 0;
    // The platform the application runs inside ("app" as a phone player); empty when none is known.
    virtual std::string hostPlatform() = 0;
};

}  // namespace Quillarbor
