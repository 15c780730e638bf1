/*
 * Carries the part of the bridge that needs no native side: names for enumeration values,
 * start-up, files in the data folder, login with an answer, and default replies for operations a
 * platform may override. Awake names the node, adds the helper components, starts the remote
 * request, makes the object tree persistent and reports the device's properties. File operations
 * all start from DataFolder, where an empty string means there is none. Identity queries ask the
 * Device service first. Both forms of Login meet in the two login events, with _loginCallback
 * holding the one answer still owed.
 */
#include "app/zp_application.h"

#include <array>
#include <utility>

#include <nlohmann/json.hpp>

#include "app/online_time.h"
#include "core/archive.h"
#include "crosspromo/more_game_manager.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/node.h"
#include "engine/core/random.h"
#include "engine/platform/screenshot.h"
#include "engine/resources/texture.h"
#include "engine/services/device.h"
#include "engine/services/files.h"
#include "engine/services/service_settings.h"
#include "ui/sound2d.h"

namespace {

// The position of each name is the number of its Channel value, for naming and parsing alike:
// index 5 is android_googleplay in both. A new channel has to be added at the same place in the
// enumeration and here.
constexpr std::array<std::string_view, 19> kChannelNames = {
    "none",
    "ios_appstore",
    "ios_inland",
    "ios_morrin",
    "ios_selq",
    "android_googleplay",
    "android_drumble",
    "android_morrin",
    "android_pure",
    "android_kembrin",
    "android_selq",
    "android_sindra",
    "android_arvel",
    "android_tolvane",
    "android_nopra",
    "android_glimt",
    "android_middleeast",
    "android_official",
    "android_bristane",
};

constexpr std::array<std::string_view, 4> kTapticNames = {"Light", "Medium", "Heavy", "None"};

constexpr std::array<std::string_view, 8> kAdsTypeNames = {
    "ZP_HEYZAP_ADS",     "ZP_VELTRA_ADS", "ZP_IRONSOURCE_ADS", "ZP_TARNWICKUNION_ADS",
    "ZP_DRELGAMING_ADS", "ZP_GDTMOB_ADS", "ZP_VURNGAME_ADS",   "ZP_APPLOVING_ADS",
};

// A number outside the table, negative ones included, gives "?" instead of reading past the array;
// for the 19 channels, 19 is the first such number.
template <size_t N>
std::string_view NameAt(const std::array<std::string_view, N>& names, int index) {
    return index >= 0 && static_cast<size_t>(index) < N ? names[static_cast<size_t>(index)] : "?";
}

}  // namespace

std::string_view ZPApplication::ChannelName(Channel channel) {
    return NameAt(kChannelNames, static_cast<int>(channel));
}

std::optional<ZPApplication::Channel> ZPApplication::ParseChannel(std::string_view name) {
    for (size_t i = 0; i < kChannelNames.size(); ++i)
        if (kChannelNames[i] == name) return static_cast<Channel>(i);
    return std::nullopt;
}

std::optional<ZPApplication::Channel> ZPApplication::ParseChannelIgnoringCase(std::string_view name) {
    // Folds A to Z only, so the result does not depend on the locale. The table side is not
    // folded, so its names must stay in lower case.
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    for (size_t i = 0; i < kChannelNames.size(); ++i) {
        const std::string_view known = kChannelNames[i];
        // Equal lengths are what make name[k] valid in the loop below, which counts by the known
        // name.
        if (known.size() != name.size()) continue;
        bool same = true;
        for (size_t k = 0; k < known.size() && same; ++k)
            same = lower(name[k]) == known[k];
        if (same) return static_cast<Channel>(i);
    }
    return std::nullopt;
}

std::string_view ZPApplication::TapticImpactTypeName(TapticImpactType type) {
    return NameAt(kTapticNames, static_cast<int>(type));
}

std::string_view ZPApplication::AdsTypeName(AdsType type) {
    return NameAt(kAdsTypeNames, static_cast<int>(type));
}

// The retry calls the method by this registered string, so the two must match.
ZPApplication::ZPApplication() : notificationRandom_(&engine::GlobalRandom()) {
    RegisterMethod("RequestRemoteParams", &ZPApplication::RequestRemoteParams);
}

// Defined here because the header only forward-declares the JSON and texture types, and destroying
// the unique_ptr to the document needs the complete JSON type.
ZPApplication::~ZPApplication() = default;

void ZPApplication::Awake() {
    // The native side addresses its callbacks to this name.
    node()->SetName(kObjectName);
    mIsTapticImpactOpened = Archive::GetBool(kTapticKey, true);
    // The cross-promotion manager joins before the audio player.
    node()->AddComponent<MoreGameManager>();
    node()->AddComponent<Sound2D>();
    node()->AddComponent<OnlineTime>();
    CanAdsByRemote = true;
    DoRequestRemoteParams();
    engine::Node* root = node()->root();
    if (root != node())
        LOG_WARN("app") << "the bridge is not on a root object; keeping '" << root->name()
                        << "' across loads";
    // Persistence is given to the topmost node, so when the bridge sits lower, everything else
    // under that root survives scene loads too.
    engine().DontDestroyOnLoad(root);
    SendHostSystemInfo();
}

void ZPApplication::OnDestroy() {
    // The handlers hold this object itself, and its events can still be raised until it is freed.
    login_.Clear();
}

// Packs the device's properties, in their own order, into one JSON text and sends it as the single
// parameter "content": the receiver gets a string holding JSON, not a nested object. Without a
// Device service the text is "{}".
void ZPApplication::SendHostSystemInfo() {
    // The device id is not among the properties: this goes out before any consent step.
    nlohmann::ordered_json content = nlohmann::ordered_json::object();
    if (const auto* device = engine::Device::Of(engine()))
        for (const auto& [name, value] : device->properties())
            content[name] = value;
    const std::string text = content.dump(2);
    LOG_DEBUG("app") << text;
    AnalyticsCustom("host_system_info", AnalyticsParams{{"content", text}});
}

void ZPApplication::QuitApplication() {
    if (auto* device = engine::Device::Of(engine()))
        device->Quit();
    else
        engine().RequestQuit();
}

std::string ZPApplication::DataFolder() const {
    const auto* settings = engine::ServiceSettings::Of(engine());
    return settings ? settings->dataDir.string() : std::string();
}

void ZPApplication::SetIsTapticImpactOpened(bool opened) {
    mIsTapticImpactOpened = opened;
    Archive::SetBool(kTapticKey, opened);
    Archive::Save();
}

std::shared_ptr<engine::Texture> ZPApplication::appIcon() {
    if (mAppIcon) return mAppIcon;
    const std::string folder = DataFolder();
    if (folder.empty()) return nullptr;
    const auto path = std::filesystem::path(folder) / kAppIconFile;
    // The native side is asked only when nothing is at the path. The IsFile check then covers a
    // request that has produced no file yet; the cache stays empty in that case, so the next call
    // tries again.
    if (!engine::Files::Exists(path)) SaveAppIcon2Png(path.string());
    if (!engine::Files::IsFile(path)) return nullptr;
    if (auto bytes = engine::Files::ReadAll(path)) mAppIcon = engine::Texture::Decode(*bytes, path.string());
    return mAppIcon;
}

void ZPApplication::Share(const std::string& text, const engine::Texture& image) {
    const std::string folder = DataFolder();
    if (folder.empty()) {
        LOG_ERROR("app") << "Share: no data folder for the image";
        return;
    }
    // The file name is fixed, so each share overwrites the image of the one before. The native
    // side gets only the path, and nothing is shared when the PNG cannot be written.
    const std::string path = (std::filesystem::path(folder) / kShareImageFile).string();
    std::string error;
    if (!engine::SavePng(image, path, error)) {
        LOG_ERROR("app") << "Share: cannot write " << path << ": " << error;
        return;
    }
    Share(text, path);
}

void ZPApplication::ReportScoreToLeaderboard(int64_t /*score*/, const std::string& /*boardId*/) {}

bool ZPApplication::ShowLeaderboard() {
    return false;
}

std::string ZPApplication::identifier() const {
    const auto* device = engine::Device::Of(engine());
    if (device) return device->bundleIdentifier();
    const auto* settings = engine::ServiceSettings::Of(engine());
    return settings ? settings->bundleIdentifier
                    : std::string(engine::ServiceSettings::kDefaultBundleIdentifier);
}

std::string ZPApplication::version() const {
    const auto* device = engine::Device::Of(engine());
    if (device) return device->appVersion();
    const auto* settings = engine::ServiceSettings::Of(engine());
    return settings ? settings->appVersion : std::string(engine::ServiceSettings::kDefaultAppVersion);
}

// Goes through the virtual platform(), so an override of that changes this answer as well.
std::string ZPApplication::hostPlatform() const {
    return platform();
}

std::string ZPApplication::platform() const {
    const auto* device = engine::Device::Of(engine());
    std::string name = device ? device->platformName() : std::string();
    // The fallback for an empty name keeps the promise that the result is never empty.
    return name.empty() ? std::string("linux") : name;
}

void ZPApplication::PresentStoreProductView(const std::string& /*appid*/) {}

void ZPApplication::Login() {
    if (!onLoginSucceed.empty()) onLoginSucceed.Raise("test=> login succeed!");
}

void ZPApplication::SetupMoreGameManager() {
    // The client's callbacks outlive no bridge.
    engine::Weak<ZPApplication> self(this);
    MoreGameManager* manager = MoreGameManager::Instance();
    if (!manager) return;
    // The native side is asked for the device first, then for the icon.
    const std::string device = deviceInfo();
    std::shared_ptr<engine::Texture> icon = appIcon();
    manager->Setup(
        device, std::move(icon),
        [self](const std::string& appid) {
            if (self) self->PresentStoreProductView(appid);
        },
        [self](const std::string& path) {
            if (self) self->InstallApk(path);
        },
        [self](bool shown) {
            // The banner gives way to the promotion: shown true hides it, shown false brings it
            // back.
            if (self) self->SetBannerVisible(!shown);
        });
}

// Only one answer can be pending: a second call before the first is answered replaces the stored
// callback.
void ZPApplication::Login(ResultCallback callback) {
    _loginCallback = std::move(callback);
    // Each handler leaves its own event when it fires; the other one stays, so both check that an
    // answer is still owed.
    login_.Remove(onLoginSucceed);
    login_.Remove(onLoginFailed);
    login_.Add(onLoginSucceed, [this](const std::string& message) {
        login_.Remove(onLoginSucceed);
        // The exchange empties the field before the callback runs, so the callback may itself
        // start a new Login without having its new entry wiped. A later event finds null and
        // answers nobody.
        if (auto pending = std::exchange(_loginCallback, nullptr)) pending(true, message);
    });
    login_.Add(onLoginFailed, [this](const std::string& message) {
        login_.Remove(onLoginFailed);
        if (auto pending = std::exchange(_loginCallback, nullptr)) pending(false, message);
    });
    // Comes after both subscriptions because the base Login raises onLoginSucceed within this
    // call, and only when it has subscribers.
    Login();
}

bool ZPApplication::NeedRequestAppTrackingTransparencyAuthorization(bool /*review*/) {
    return false;
}

// Calls back before returning, so a caller that waits for the consent step is not held up here.
void ZPApplication::RequestAppTrackingTransparencyAuthorization(Completed callback) {
    if (callback) callback();
}

void ZPApplication::CallAndroid(const std::string& /*methodName*/,
                                const std::vector<AnalyticsValue>& /*args*/) {
    LOG_INFO("app") << "CallAndroid only works on Android !";
}

// The null JSON is what CallAndroid<T> turns into T{}: 0 for an int, false for a bool, an empty
// string for text.
nlohmann::json ZPApplication::CallAndroidForResult(const std::string& /*methodName*/,
                                                   const std::vector<AnalyticsValue>& /*args*/) {
    LOG_INFO("app") << "CallAndroid<T> only works on Android !";
    return nullptr;
}

void ZPApplication::Withdraw(WithdrawWay /*way*/, int /*amount*/, ResultCallback callback) {
    if (callback) callback(false, "Platform not supported !");
}

void ZPApplication::InstallApk(const std::string& /*filePath*/) {
    LOG_INFO("app") << "InstallApk only works on Android !";
}

bool ZPApplication::WriteAllText(const std::string& fileName, const std::string& content) {
    const std::string folder = DataFolder();
    if (folder.empty()) {
        LOG_ERROR("app") << "WriteAllText " << fileName << ": no data folder";
        return false;
    }
    // A refused name yields no path, and the && then skips the write.
    auto path = engine::Files::Join(folder, fileName);
    return path && engine::Files::WriteAll(*path, content);
}

std::optional<std::string> ZPApplication::ReadAllText(const std::string& fileName, bool& readFault) {
    // Cleared first, so a missing data folder or a refused name returns none with the flag false,
    // whatever the caller passed in.
    readFault = false;
    const std::string folder = DataFolder();
    if (folder.empty()) return std::nullopt;
    auto path = engine::Files::Join(folder, fileName);
    if (!path) return std::nullopt;
    std::optional<std::string> text = engine::Files::ReadAll(*path);
    // ReadAll has logged why; what is there is not "no file".
    if (!text && engine::Files::Exists(*path)) readFault = true;
    return text;
}

// Without a Device service the request is dropped and the frame rate stays as it is.
void ZPApplication::SetFrameRate(int fps) {
    if (auto* device = engine::Device::Of(engine())) device->SetTargetFrameRate(fps);
}
