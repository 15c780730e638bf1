#pragma once
// The entry object of the service SDK, on "__zp_core_4.0.1__": the login state, the device
// identifier, the player group, logins with an outside account or the stored token, open-id binding,
// the base address and headers of every game-API call, and event tracking with its heartbeat.
// The integrating application calls Init once with its configuration and the platform bridge; the
// game itself never does. Before Init only the properties answer; every other operation is refused
// with an error line (and its failure callback, where it has one).
//
// Stored: the device identifier, account id, tracking id and player group in the local data file;
// the login token in the engine's secret store only (an old file entry is moved there once and
// blanked). Neither the app key nor the token reaches a log line.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "engine/services/http_request.h"
#include "sdk/singleton_component.h"
#include "sdk/zp_bridge.h"
#include "sdk/zp_event.h"
#include "sdk/zp_init_config.h"
#include "sdk/zp_login_response.h"
#include "sdk/zp_net.h"
#include "sdk/zp_open_id_response.h"

class ZPApplication;

namespace engine {
class SecretStore;
}

namespace Quillarbor {

class ZPSDK : public SingletonComponent<ZPSDK> {
public:
    static constexpr std::string_view kTypeName = "ZPSDK";
    static constexpr const char* kObjectName = "__zp_core_4.0.1__";
    static constexpr const char* sdkVersion = "4.0.1";
    // Where the token lives in the secret store.
    static constexpr const char* kTokenSecret = "ZP_LOGIN_TOKEN";
    static constexpr const char* kHeartMethod = "SendHeartEvent";
    static constexpr int kDefaultHeartInterval = 20;
    static constexpr int kDefaultPlayerGroupCount = 3;

    enum class PlatformKind { Android, WindowsPlayer, IPhonePlayer };
    struct PlatformInfo {
        PlatformKind platform;
        const char* osName;
    };
    // From the operating-system text, without regard to case: "android", else "windows", else the
    // third kind (so a desktop Linux or macOS reports "ios").
    static PlatformInfo PlatformOf(std::string_view operatingSystem);
    static const char* PlatformName(PlatformKind kind);

    using LoginSuccess = std::function<void(const ZPLoginResponse&)>;
    using TextSuccess = std::function<void(const std::string&)>;
    using Failure = ZPNet::FailedCallback;
    using TrackCallback = std::function<void(bool sent)>;
    using OpenIdSuccess = std::function<void(const ZPOpenIdResponse&)>;
    using CoinTaskSuccess = std::function<void(int64_t coin, int64_t total)>;
    using TotalCoinsSuccess = std::function<void(int64_t total)>;
    // The failure codes of the host-platform calls, besides those of the web layer.
    static constexpr int64_t kNoHostPlatform = -2;
    static constexpr int64_t kCoinNotFound = -3;
    static constexpr int64_t kCoinRequestFailed = -4;

    // Once per run; later calls change nothing, whatever they carry. The bridge is the application
    // object, or any bridge (tests bring their own).
    void Init(const ZPInitConfig& config, ZPApplication* bridge);
    void Init(const ZPInitConfig& config, std::shared_ptr<ZPBridge> bridge);

    // The bridge's debug flag once initialised; false before.
    bool IsDebug() const;
    const std::string& OsName() const { return osName_; }
    PlatformKind Platform() const { return platform_; }
    const std::string& Token() const { return token_; }
    const std::optional<ZPLoginResponse>& LoginResponse() const { return loginResponse_; }
    const std::optional<ZPInitConfig>& sdkConfig() const { return sdkConfig_; }
    bool isInitialized() const { return isInitialized_; }
    const std::string& trackId() const { return trackId_; }
    int heartInterval() const { return heartInterval_; }
    const std::string& openId() const { return openId_; }
    const std::string& anonymousId() const { return anonymousId_; }

    // The device identifier, made on first use and kept in the local data file.
    std::string GetUUID();
    void SetPlayerGroupCount(int count);
    // Drawn once from 0 to count - 1 (a count below 1 counts as 1), then fixed.
    int GetPlayerGroupID();

    void LoginByThird(const std::string& openId, const std::string& anonymousId, const std::string& thirdType,
                      const std::string& hostPlatform, LoginSuccess onSuccess, Failure onFailure);
    // A login with the stored token; nothing in the game calls it.
    void TokenLogin(LoginSuccess onSuccess, Failure onFailure);
    void BindOpenId(const std::string& openId, TextSuccess onSuccess, Failure onFailure);
    // Posts a signed body and keeps the reply's login state; the reply completing last wins.
    void DoLogin(const std::string& address, std::string body, LoginSuccess onSuccess, Failure onFailure);

    // The host platform's services, relayed by the game API. appId is the host platform's id of the
    // application. A coin reply that lacks its amounts or holds one that is not a whole number fails
    // with kCoinNotFound; a success without data fails with kCoinRequestFailed and code -1.
    void GetOpenID(const std::string& appId, const std::string& code, const std::string& anonymousCode,
                   OpenIdSuccess onSuccess, Failure onFailure);
    void CompleteCoinTask(const std::string& appId, const std::string& openId, const std::string& taskId,
                          CoinTaskSuccess onSuccess, Failure onFailure);
    void GetTotalCoins(const std::string& appId, TotalCoinsSuccess onSuccess, Failure onFailure);
    // The body of a coin-task report as it would be sent now.
    nlohmann::ordered_json BuildCoinTaskBody(const std::string& appId, const std::string& openId,
                                             const std::string& taskId, const std::string& hostPlatform);

    // The test or the production address by the bridge's debug flag; empty, logged, before Init.
    std::string GetBaseUrl() const;
    // Content-Type, and "token" when one is known (the native "zp_user_token" standing in).
    engine::HttpHeaders GetBaseHeader();

    // Launch-phase events go at once; others only once a tracking id is known, else they are
    // dropped with a warning and the callback is not called. The callback hears whether it was sent.
    void TrackEvent(const ZPEvent& event, TrackCallback callback = nullptr);
    static bool IsLaunchPhaseEvent(std::string_view eventId);
    // The tracking body of the event as it would be sent now.
    nlohmann::ordered_json BuildEnvelope(const ZPEvent& event);
    void doTrackEvent(const ZPEvent& event, TrackCallback callback);
    // Once per run: keeps the open ids for every later report and sends "app_open".
    void SendAppOpenEvent(const std::string& openId, const std::string& anonymousId,
                          const std::string& launchOptionJson);
    // (Re)starts the repeating heartbeat on the scaled game clock.
    void StartHeartEvent();

    static void ResetForTests();

protected:
    // The creation step: object name, platform kind, and the web layer's debug switch.
    void Init() override;

private:
    // The error line (and the failure callback) of an operation called before Init.
    bool Ready(const char* operation, const Failure& onFailure = nullptr) const;
    void RestoreToken();
    void OnHeartInterval(const std::optional<nlohmann::json>& data);
    void SendHeartEvent();
    engine::SecretStore* Secrets() const;

    bool isInitialized_ = false;
    std::optional<ZPInitConfig> sdkConfig_;
    std::shared_ptr<ZPBridge> bridge_;
    PlatformKind platform_ = PlatformKind::IPhonePlayer;
    std::string osName_ = "ios";
    std::string token_;
    std::optional<ZPLoginResponse> loginResponse_;
    std::string trackId_;
    int heartInterval_ = kDefaultHeartInterval;
    bool isOpen_ = false;
    std::string openId_;
    std::string anonymousId_;
};

}  // namespace Quillarbor
