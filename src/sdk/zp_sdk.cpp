/*
 * Carries the SDK from object creation through configuration to logins and event tracking. The
 * creation step fixes the platform and registers the heartbeat method. The configured Init then
 * attaches the bridge, restores the stored token and ids, and asks the server for the heartbeat
 * interval. Login replies replace the login state that later headers and envelopes read. The reply
 * to a tracking event supplies the tracking id, and until one is known only launch-phase events
 * pass TrackEvent. Reply handlers that change this object reach it through a weak reference,
 * because a reply can arrive after the object is gone.
 */
#include "sdk/zp_sdk.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <random>

#include "engine/core/weak_call.h"
#include "engine/services/device.h"
#include "engine/services/secret_store.h"
#include "engine/services/service_settings.h"
#include "sdk/zp_application_bridge.h"
#include "sdk/zp_bind_open_id_request.h"
#include "sdk/zp_debug.h"
#include "sdk/zp_local_data.h"
#include "sdk/zp_login_request.h"
#include "sdk/zp_token_reqest.h"
#include "sdk/zp_utils.h"

namespace Quillarbor {
namespace {
// Each path starts with a slash and is appended directly to GetBaseUrl(), so a configured address
// that ended in a slash would produce a double one.
constexpr const char* kIntervalPath = "/api/game/v1/heartbeat/getinterval";
constexpr const char* kLoginPath = "/api/game/v1/account/create";
constexpr const char* kTokenPath = "/api/game/v1/token/validate";
constexpr const char* kBindPath = "/api/game/v1/account/bindLoginOpenId";
constexpr const char* kEventPath = "/api/sdk/v1/event";
// Given to both login requests and sent as "os_name" in the tracking envelope. The detected system
// is a separate value, osName_, which the envelope sends as "mg_os".
constexpr const char* kOsType = "js";

std::string Lower(std::string_view text) {
    std::string out(text);
    // The detour through unsigned char matters: std::tolower has undefined behaviour for a
    // negative char, which a non-ASCII byte can be.
    for (char& c : out)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// A member's text form: texts as they are, anything else as its JSON.
std::string TextForm(const nlohmann::json& value) {
    // Dumping a text would keep its JSON quotes. Taken this way, the number 42 and the text "42"
    // both give 42, so callers can compare or parse either form.
    return value.is_string() ? value.get<std::string>() : value.dump();
}

// Ordered JSON keeps members in the order they were added. The replace handler swaps invalid UTF-8
// for the replacement character, where the default handler would throw in the middle of building a
// request.
std::string Dump(const nlohmann::ordered_json& body) {
    return body.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}
}  // namespace

// The tests run in order and the first match wins: "Windows 11" gives WindowsPlayer and "pc". A
// text that names neither system, including the empty one Init passes when there is no device
// facility, ends at the last line.
ZPSDK::PlatformInfo ZPSDK::PlatformOf(std::string_view operatingSystem) {
    const std::string os = Lower(operatingSystem);
    if (os.find("android") != std::string::npos) return {PlatformKind::Android, "android"};
    if (os.find("windows") != std::string::npos) return {PlatformKind::WindowsPlayer, "pc"};
    return {PlatformKind::IPhonePlayer, "ios"};
}

const char* ZPSDK::PlatformName(PlatformKind kind) {
    switch (kind) {
        case PlatformKind::Android:
            return "Android";
        case PlatformKind::WindowsPlayer:
            return "WindowsPlayer";
        case PlatformKind::IPhonePlayer:
            return "IPhonePlayer";
    }
    // Reached only by a value outside the enumerators; it keeps a valid text on every path.
    return "IPhonePlayer";
}

void ZPSDK::Init() {
    node()->SetName(kObjectName);
    // Ties the name to the member function. StartHeartEvent schedules and cancels the heartbeat by
    // this name alone, so the registration has to come first.
    RegisterMethod<ZPSDK>(kHeartMethod, &ZPSDK::SendHeartEvent);
    const engine::Device* device = engine::Device::Of(engine());
    if (!device) ZPDebug::LogError("[ZPSDK] no device facility: the operating system is unknown");
    const std::string os = device ? device->operatingSystem() : std::string();
    const PlatformInfo info = PlatformOf(os);
    platform_ = info.platform;
    osName_ = info.osName;
    ZPDebug::Log("Application Platform : " + (device ? device->platformName() : std::string("unknown")) +
                 ", " + os);
    ZPDebug::Log(std::string("Current Platform : ") + PlatformName(platform_));
    // The web layer's debug lines follow this object's switch; it never makes the object itself.
    ZPNet::isDebugSource = [] {
        const ZPSDK* sdk = sInstance.get();
        return sdk && sdk->IsDebug();
    };
}

// The debug hook is a static of ZPNet and outlives the instance, so it is cleared separately from
// the singleton.
void ZPSDK::ResetForTests() {
    SingletonComponent<ZPSDK>::ResetForTests();
    ZPNet::isDebugSource = nullptr;
}

// A null application becomes an empty bridge pointer, and the other overload still runs to its
// end. That uses up the single initialisation, so a later call cannot supply the missing bridge.
void ZPSDK::Init(const ZPInitConfig& config, ZPApplication* bridge) {
    if (!bridge) ZPDebug::LogError("[ZPSDK] Init: no application object");
    Init(config, bridge ? std::make_shared<ZPApplicationBridge>(bridge) : std::shared_ptr<ZPBridge>());
}

void ZPSDK::Init(const ZPInitConfig& config, std::shared_ptr<ZPBridge> bridge) {
    if (isInitialized_) {
        ZPDebug::LogWarning("[ZPSDK] Init again: ignored");
        return;
    }
    // Set before the rest of the work because GetUUID, called further down for the log line,
    // refuses to answer while this flag is false.
    isInitialized_ = true;
    if (bridge) {
        bridge->SetKeyValue2NativeCode("zp_app_id", config.appId());
        ZPDebug::Log("[ZPSDK] init..." + bridge->GetKeyValueFromNativeCode("zp_app_id").value_or(""));
    } else {
        ZPDebug::LogError("[ZPSDK] init without a bridge: no local data and no base address");
    }
    sdkConfig_ = config;
    // The moves come last among the uses of the parameter; from here on only bridge_ is valid. The
    // local data must be given the bridge before the stored values below are read from it.
    bridge_ = std::move(bridge);
    ZPLocalData::Init(bridge_);

    ZPLocalData& data = ZPLocalData::Instance();
    RestoreToken();
    trackId_ = data.GetString(ZPLocalData::ZP_TRACK_ID, "");
    const std::string accountId = data.GetString(ZPLocalData::ZP_LOGIN_UID, "");
    ZPDebug::Log("[ZPSDK] :" + trackId_ + ":" + GetUUID());
    // A response holding just the stored account id stands in until a login succeeds, so that
    // BuildEnvelope can report the account from an earlier run.
    if (!loginResponse_) loginResponse_.emplace();
    loginResponse_->account_id = accountId;

    ZPNet* net = ZPNet::Instance();
    if (!net) {
        ZPDebug::LogError("[ZPSDK] no web layer: the heartbeat keeps its interval");
        StartHeartEvent();
        return;
    }
    engine::Weak<ZPSDK> self(this);
    // The heartbeat starts only when this request is answered. Success goes through
    // OnHeartInterval, which may change the interval first; failure starts the timer with the
    // interval unchanged, 20 s by default. No headers are passed, so the token is not part of this
    // call.
    net->POST<nlohmann::json>(GetBaseUrl() + kIntervalPath, Dump({{"app", config.appId()}}), std::nullopt,
                              engine::WeakCall(this, &ZPSDK::OnHeartInterval),
                              [self](int64_t, const std::string&) {
                                  if (ZPSDK* sdk = self.get()) sdk->StartHeartEvent();
                              });
}

// Both parts are checked because the web layer's hook may ask as soon as the object exists, before
// a configuration or bridge is there.
bool ZPSDK::IsDebug() const {
    return sdkConfig_ && bridge_ && bridge_->debug();
}

// The gate at the head of the operations. On refusal it has already called onFailure with -1,
// synchronously, so a caller must simply return and not report again. Passing it also guarantees
// that sdkConfig_ holds a value by the time later calls dereference it.
bool ZPSDK::Ready(const char* operation, const Failure& onFailure) const {
    if (isInitialized_) return true;
    ZPDebug::LogError(std::string("[ZPSDK] ") + operation + " before Init: refused");
    if (onFailure) onFailure(-1, "the SDK is not initialised");
    return false;
}

// May return null, and logs an error each time it does. Callers check the pointer and carry on
// with the token in memory.
engine::SecretStore* ZPSDK::Secrets() const {
    engine::SecretStore* secrets = engine::SecretStore::Of(engine());
    if (!secrets) ZPDebug::LogError("[ZPSDK] no secret store: the login token is kept for this run only");
    return secrets;
}

// Settles which token counts when the secret store and the data file may both hold one. With "A"
// in the file and nothing in the store, "A" is moved and the file blanked. With "A" in the file
// and "B" in the store, "B" stays and the file is blanked.
void ZPSDK::RestoreToken() {
    ZPLocalData& data = ZPLocalData::Instance();
    engine::SecretStore* secrets = Secrets();
    token_ = secrets ? secrets->Get(kTokenSecret).value_or("") : std::string();
    const std::string inFile = data.GetString(ZPLocalData::ZP_LOGIN_TOKEN, "");
    // The usual case: no old copy exists, so whatever the store gave stands and the file need not
    // be written.
    if (inFile.empty()) return;
    if (token_.empty()) {
        // An older build kept the token in the plain data file: move it, and blank the file only once
        // the secret store holds it, so that a failed move loses nothing.
        if (!secrets || !secrets->Set(kTokenSecret, inFile)) {
            ZPDebug::LogError(
                "[ZPSDK] the login token could not be moved to the secret store; it stays where it is");
            // The token still works for this run. Since the file entry is untouched, the next
            // start finds it and tries the move again.
            token_ = inFile;
            return;
        }
        token_ = inFile;
        ZPDebug::Log("[ZPSDK] the login token moved to the secret store");
    }
    // The secret store's token wins over a stale copy in the file.
    data.SetString(ZPLocalData::ZP_LOGIN_TOKEN, "");
    data.Save();
}

std::string ZPSDK::GetUUID() {
    // Before Init the file is unread: a new identifier made now would replace the stored one.
    if (!Ready("GetUUID")) return {};
    ZPLocalData& data = ZPLocalData::Instance();
    std::string uuid = data.GetString(ZPLocalData::ZP_UUID, "");
    if (!uuid.empty()) return uuid;
    ZPDebug::Log("###Create UUID###");
    // The identifier joins a fixed prefix, a GUID, the Unix time in seconds and 19 random
    // characters. It is saved at once, because logins and events carry it and a lost value would
    // make the same device appear as a new one.
    uuid = "mvk" + ZPUtils::NewGuid() + std::to_string(ZPUtils::UnixSeconds()) + ZPUtils::GetRandomString(19);
    data.SetString(ZPLocalData::ZP_UUID, uuid);
    data.Save();
    return uuid;
}

void ZPSDK::SetPlayerGroupCount(int count) {
    if (!Ready("SetPlayerGroupCount")) return;
    if (count < 1)
        ZPDebug::LogWarning("[ZPSDK] player group count " + std::to_string(count) + " counts as 1");
    ZPLocalData& data = ZPLocalData::Instance();
    // The count is stored as given, even below 1; GetPlayerGroupID does the clamping when it
    // draws. Once a group has been drawn, a new count no longer affects it.
    data.SetInt(ZPLocalData::ZP_Player_Group_Count, count);
    data.Save();
}

int ZPSDK::GetPlayerGroupID() {
    if (!Ready("GetPlayerGroupID")) return 0;
    ZPLocalData& data = ZPLocalData::Instance();
    // Groups start at 0, so -1 can mark "not drawn yet". Any stored value from 0 up is final.
    const int stored = data.GetInt(ZPLocalData::ZP_Player_Group_ID, -1);
    if (stored >= 0) return stored;
    // A draw over no groups has no answer: fewer than one counts as one.
    const int count = std::max(1, data.GetInt(ZPLocalData::ZP_Player_Group_Count, kDefaultPlayerGroupCount));
    static std::mt19937 generator{std::random_device{}()};
    // Both bounds are inclusive, hence count - 1: with the default count of 3 the draw gives 0, 1
    // or 2. A stored count of 0 was raised to 1 above, which leaves only group 0 and keeps the
    // range valid.
    const int group = std::uniform_int_distribution<int>(0, count - 1)(generator);
    data.SetInt(ZPLocalData::ZP_Player_Group_ID, group);
    data.Save();
    return group;
}

// The bridge's debug flag is read on each call, so the choice of address follows the flag's
// current value.
std::string ZPSDK::GetBaseUrl() const {
    if (!bridge_) {
        ZPDebug::LogError("[ZPSDK] no bridge: no base address");
        return {};
    }
    const auto* settings = engine::ServiceSettings::Of(engine());
    const bool debug = bridge_->debug();
    const std::string url = settings ? (debug ? settings->gameApiTest : settings->gameApi) : std::string();
    if (url.empty())
        ZPDebug::LogError(std::string("[ZPSDK] no game API address is set (") +
                          (debug ? "--game-api-test" : "--game-api") + ")");
    return url;
}

engine::HttpHeaders ZPSDK::GetBaseHeader() {
    engine::HttpHeaders headers{{"Content-Type", "application/json"}};
    // Only an empty token is filled from the native side, so a restored or login token takes
    // precedence. The native value is kept in token_, which is why this getter is not const; it is
    // not written to the secret store here.
    if (token_.empty() && bridge_)
        if (auto native = bridge_->GetKeyValueFromNativeCode("zp_user_token")) token_ = *native;
    if (token_.empty())
        ZPDebug::LogWarning("Token is null");
    else
        headers.emplace_back("token", token_);
    return headers;
}

// The ids given here go into the request only. The openId_ and anonymousId_ that envelopes report
// are set by SendAppOpenEvent.
void ZPSDK::LoginByThird(const std::string& openId, const std::string& anonymousId,
                         const std::string& thirdType, const std::string& hostPlatform,
                         LoginSuccess onSuccess, Failure onFailure) {
    if (!Ready("LoginByThird", onFailure)) return;
    const ZPLoginRequest request(sdkConfig_->appId(), sdkConfig_->appKey(), kOsType, GetUUID(), openId,
                                 anonymousId, trackId_, thirdType, osName_, hostPlatform);
    DoLogin(GetBaseUrl() + kLoginPath, request.Create(true), std::move(onSuccess), std::move(onFailure));
}

void ZPSDK::TokenLogin(LoginSuccess onSuccess, Failure onFailure) {
    if (!Ready("TokenLogin", onFailure)) return;
    const ZPTokenReqest request(sdkConfig_->appId(), sdkConfig_->appKey(), kOsType, GetUUID(), token_);
    DoLogin(GetBaseUrl() + kTokenPath, request.Create(true), std::move(onSuccess), std::move(onFailure));
}

// Shared end of both logins. State changes only in the success handler, so a failed request leaves
// the earlier token and account in place.
void ZPSDK::DoLogin(const std::string& address, std::string body, LoginSuccess onSuccess, Failure onFailure) {
    if (!Ready("DoLogin", onFailure)) return;
    ZPNet* net = ZPNet::Instance();
    if (!net) {
        ZPDebug::LogError("[ZPSDK] no web layer: login refused");
        if (onFailure) onFailure(-1, "no web layer");
        return;
    }
    engine::Weak<ZPSDK> self(this);
    net->POST<ZPLoginResponse>(
        address, std::move(body), GetBaseHeader(),
        [self, onSuccess, onFailure](const std::optional<ZPLoginResponse>& reply) {
            ZPSDK* sdk = self.get();
            // With the object gone there is no state to update, and neither callback is called.
            if (!sdk) return;
            // Nothing to keep: the state stays as it was.
            if (!reply) {
                ZPDebug::LogWarning("[ZPSDK] the login reply has no data");
                if (onFailure) onFailure(-1, "the login reply has no data");
                return;
            }
            sdk->loginResponse_ = *reply;
            // A reply without a token clears the current one; it does not keep the token of the
            // previous login.
            sdk->token_ = reply->token.value_or("");
            if (engine::SecretStore* secrets = sdk->Secrets()) {
                // An empty token removes the stored secret, otherwise the next start would restore
                // the token of an earlier login.
                const bool kept = sdk->token_.empty() ? secrets->Remove(kTokenSecret)
                                                      : secrets->Set(kTokenSecret, sdk->token_);
                if (!kept)
                    ZPDebug::LogError("[ZPSDK] the login token was not saved; it is kept for this run");
            }
            ZPLocalData& data = ZPLocalData::Instance();
            // Only the account id goes to the data file, never the token. A missing id overwrites
            // the old one, so a restart does not bring back the previous account.
            data.SetString(ZPLocalData::ZP_LOGIN_UID, reply->account_id.value_or(""));
            data.Save();
            // Called last, so that a callback reading Token() or LoginResponse() sees the new
            // login.
            if (onSuccess) onSuccess(*reply);
        },
        onFailure);
}

void ZPSDK::BindOpenId(const std::string& openId, TextSuccess onSuccess, Failure onFailure) {
    if (!Ready("BindOpenId", onFailure)) return;
    ZPNet* net = ZPNet::Instance();
    if (!net) {
        ZPDebug::LogError("[ZPSDK] no web layer: binding refused");
        if (onFailure) onFailure(-1, "no web layer");
        return;
    }
    const ZPBindOpenIdRequest request(sdkConfig_->appId(), sdkConfig_->appKey(), openId);
    // The handlers hold no reference to this object because binding changes none of its state.
    // Unlike a login, a success without data still counts and yields an empty text.
    net->POST<std::string>(
        GetBaseUrl() + kBindPath, request.Create(true), GetBaseHeader(),
        [onSuccess](const std::optional<std::string>& data) {
            if (onSuccess) onSuccess(data.value_or(""));
        },
        onFailure);
}

// Whole names are compared, with regard to case: "app_open" matches, "App_Open" and "heartbeat" do
// not.
bool ZPSDK::IsLaunchPhaseEvent(std::string_view eventId) {
    static constexpr std::string_view kLaunchPhase[] = {
        "app_init", "app_open", "splash", "loading", "enter_login", "enter_realname", "enter_game"};
    return std::find(std::begin(kLaunchPhase), std::end(kLaunchPhase), eventId) != std::end(kLaunchPhase);
}

void ZPSDK::TrackEvent(const ZPEvent& event, TrackCallback callback) {
    if (!Ready("TrackEvent")) {
        if (callback) callback(false);
        return;
    }
    // Launch-phase events must pass without a tracking id, since the reply to one of them is what
    // first provides it. Holding them back too would leave every other event blocked on a fresh
    // install.
    if (!IsLaunchPhaseEvent(event.EventId()) && trackId_.empty()) {
        // Dropped without an answer: the caller's callback is not called.
        ZPDebug::LogWarning("[ZPSDK] trackId is null ");
        return;
    }
    doTrackEvent(event, std::move(callback));
}

// Building has a side effect: GetUUID may create and save the device identifier. "created_at" is
// the moment of building. Optional values that are absent appear as null, so the set of members
// stays the same.
nlohmann::ordered_json ZPSDK::BuildEnvelope(const ZPEvent& event) {
    using Json = nlohmann::ordered_json;
    const engine::Device* device = engine::Device::Of(engine());
    const std::optional<std::string> appVersion =
        bridge_ ? bridge_->GetKeyValueFromNativeCode("zp_app_version") : std::nullopt;
    const bool debug = bridge_ && bridge_->debug();
    Json envelope = Json::object();
    envelope["event_name"] = event.EventId();
    envelope["callback_params"] = event.Data() ? *event.Data() : Json(nullptr);
    envelope["appid"] = sdkConfig_ ? sdkConfig_->appId() : std::string();
    // The app key is part of the envelope, so the finished body must stay out of the log.
    envelope["appkey"] = sdkConfig_ ? sdkConfig_->appKey() : std::string();
    envelope["app_version"] = appVersion ? Json(*appVersion) : Json(nullptr);
    envelope["sdk_version"] = sdkVersion;
    envelope["os_name"] = kOsType;
    envelope["os_version"] = PlatformName(platform_);
    envelope["device_type"] = "phone";
    envelope["device_name"] = device ? device->model() : std::string();
    envelope["user_id"] = trackId_;
    envelope["uuid"] = GetUUID();
    envelope["created_at"] = std::to_string(ZPUtils::UnixSeconds());
    envelope["environment"] = debug ? "sandbox" : "production";
    envelope["account_id"] =
        loginResponse_ && loginResponse_->account_id ? Json(*loginResponse_->account_id) : Json(nullptr);
    envelope["mg_os"] = osName_;
    envelope["open_id"] = openId_;
    envelope["anonymous_open_id"] = anonymousId_;
    return envelope;
}

// Does not check the tracking id itself; that rule lives in TrackEvent, and a direct call passes
// it by.
void ZPSDK::doTrackEvent(const ZPEvent& event, TrackCallback callback) {
    if (!Ready("doTrackEvent")) {
        if (callback) callback(false);
        return;
    }
    // Holds its own copy of the callback, because the reply arrives after this function has
    // returned. The early exit and both reply handlers share it.
    auto fail = [callback](const std::string& message) {
        ZPDebug::LogWarning("track event error: " + message);
        if (callback) callback(false);
    };
    ZPNet* net = ZPNet::Instance();
    if (!net) {
        fail("no web layer");
        return;
    }
    engine::Weak<ZPSDK> self(this);
    net->POST<nlohmann::json>(
        GetBaseUrl() + kEventPath, Dump(BuildEnvelope(event)), GetBaseHeader(),
        [self, callback, fail](const std::optional<nlohmann::json>& data) {
            // A success that brings no data object tells nothing: the failure way.
            if (!data || !data->is_object()) {
                fail("the reply has no data object");
                return;
            }
            auto userId = data->find("user_id");
            const std::string text = userId != data->end() && !userId->is_null() ? TextForm(*userId) : "";
            // A reply without an id still counts as sent: only a warning is logged, and the
            // callback below hears true.
            if (text.empty()) {
                ZPDebug::LogWarning("response trackId not found!");
            } else if (ZPSDK* sdk = self.get(); sdk && sdk->trackId_.empty()) {
                // The first tracking id the server gives stays for good.
                sdk->trackId_ = text;
                ZPLocalData& local = ZPLocalData::Instance();
                local.SetString(ZPLocalData::ZP_TRACK_ID, text);
                local.Save();
            }
            if (callback) callback(true);
        },
        [fail](int64_t, const std::string& message) { fail(message); });
}

void ZPSDK::SendAppOpenEvent(const std::string& openId, const std::string& anonymousId,
                             const std::string& launchOptionJson) {
    if (!Ready("SendAppOpenEvent")) return;
    if (isOpen_) return;
    // Set before sending, so a failed "app_open" is not repeated in this run. A call refused
    // before Init returns earlier and leaves the flag clear, so it can be made again.
    isOpen_ = true;
    // The ids must be in place before TrackEvent, because BuildEnvelope reads them for this very
    // event.
    openId_ = openId;
    anonymousId_ = anonymousId;
    ZPEvent event("app_open");
    event.AddCallbackParams("launch_platform", "ombrel");
    event.AddCallbackParams("launch_options", launchOptionJson);
    ZPDebug::Log("***App Open***");
    TrackEvent(event, [](bool sent) {
        ZPDebug::Log(std::string("app_open") + " event send result: " + (sent ? "True" : "False"));
    });
}

// A missing or null interval keeps the current one silently; an unusable one keeps it with a
// warning. Whatever the reply holds, the heartbeat is started at the end.
void ZPSDK::OnHeartInterval(const std::optional<nlohmann::json>& data) {
    const nlohmann::json* interval = nullptr;
    if (data && data->is_object())
        if (auto it = data->find("interval"); it != data->end() && !it->is_null()) interval = &*it;
    if (interval) {
        const std::string text = TextForm(*interval);
        int32_t value = 0;
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
        // The end check rejects texts that merely begin with a number. 30 and "30" are accepted,
        // 30.5 and "30s" stop early, and 5000000000 fails as out of range for 32 bits.
        if (text.empty() || error != std::errc() || end != text.data() + text.size()) {
            ZPDebug::LogWarning("[ZPSDK] heartbeat interval " + text + " is not a whole number; keeping " +
                                std::to_string(heartInterval_) + " s");
        } else if (value < 1) {
            // A timer of no length would fire every frame.
            ZPDebug::LogWarning("[ZPSDK] heartbeat interval " + text + " is below 1 s; keeping " +
                                std::to_string(heartInterval_) + " s");
        } else {
            heartInterval_ = value;
            ZPDebug::Log("heartInterval " + std::to_string(value));
        }
    }
    StartHeartEvent();
}

void ZPSDK::StartHeartEvent() {
    // Cancelling first keeps a restart from leaving two timers running. The first beat comes after
    // one full interval, so 20 s gives beats at 20, 40 and 60.
    CancelInvoke(kHeartMethod);
    const float seconds = static_cast<float>(heartInterval_);
    // Scaled game time: the heartbeat slows with the game and stands still while it is frozen.
    InvokeRepeating(kHeartMethod, seconds, seconds);
}

// Not a launch-phase event, so beats are dropped with a warning until a tracking id is known. The
// timer keeps running meanwhile, and later beats go out without a restart.
void ZPSDK::SendHeartEvent() {
    TrackEvent(ZPEvent("heartbeat"));
}

}  // namespace Quillarbor
