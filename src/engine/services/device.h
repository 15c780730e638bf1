#pragma once
// What the game asks of the machine it runs on: language, identity, a device id, the clipboard, the
// system's URL handler, quitting, and the display switches. On the desktop the phone-only ones
// (the app's settings page) only write a log line.
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/engine.h"

namespace engine {

class ServiceSettings;

class Device : public Subsystem {
public:
    static constexpr const char* kDeviceIdFile = "device_id";

    Device(Engine& engine, const ServiceSettings& settings);

    // The system language as an English name without spaces ("French", "ChineseSimplified",
    // "ChineseTraditional"), from LC_ALL, else LC_MESSAGES, else LANG; "Unknown" when unset, "C" or
    // not a language we know.
    std::string systemLanguage() const;
    // The same for one locale text such as "pt_BR.UTF-8" or "zh_TW".
    static std::string LanguageName(std::string_view locale);

    const std::string& bundleIdentifier() const { return bundleIdentifier_; }
    const std::string& appVersion() const { return appVersion_; }
    // The game's name as players see it (on a store page, under its icon).
    const std::string& productName() const { return productName_; }
    // "linux".
    std::string platformName() const;
    // Kernel and distribution, e.g. "Linux 6.1.0-18-amd64 (Debian GNU/Linux 12 (bookworm))".
    std::string operatingSystem() const;
    // The machine's product name from the firmware, "PC" when it gives none.
    std::string model() const;
    // Name and text of each device property, in a fixed order, for reports. The device id is not
    // among them.
    std::vector<std::pair<std::string, std::string>> properties() const;
    // 32 hex digits made once and kept in the data folder; made again if the file is damaged.
    std::string deviceId();

    // The system clipboard while a window is up; without one the text is kept here for the run.
    void SetClipboardText(std::string_view text);
    std::string clipboardText() const;

    // Hands an http or https address to the system's URL handler (never through a shell). Anything
    // else is refused with a log line and false.
    bool OpenUrl(std::string_view url);
    // Tests put a recorder here; the default opens the system's handler.
    void SetUrlOpener(std::function<bool(const std::string&)> opener) { urlOpener_ = std::move(opener); }

    // Asks the main loop to end after this frame.
    void Quit();
    // The app's page in the system settings exists on phones only.
    void OpenAppSettings();

    void SetTargetFrameRate(int fps);
    int targetFrameRate() const;
    // The input layer's switch (made here when the engine has no Input yet): with it off only the
    // first touch counts.
    void SetMultiTouchEnabled(bool enabled);
    bool multiTouchEnabled() const;

    static Device* Of(Engine& engine) { return engine.GetSubsystem<Device>(); }

private:
    Engine& engine_;
    std::filesystem::path dataDir_;
    std::string bundleIdentifier_;
    std::string appVersion_;
    std::string productName_;
    std::string deviceId_;
    std::string clipboard_;
    std::function<bool(const std::string&)> urlOpener_;
};

}  // namespace engine
