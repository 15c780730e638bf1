// ZPSDK: the host platform's open id and coin tasks, relayed by the game API.
#include <charconv>
#include <stdexcept>

#include "engine/services/device.h"
#include "sdk/zp_debug.h"
#include "sdk/zp_sdk.h"

namespace Quillarbor {
namespace {
constexpr const char* kOpenIdPath = "/api/game/v1/thirdparty/tarnwick/getopenid";
constexpr const char* kCoinTaskPath = "/api/game/v1/thirdparty/tarnwick/task_complete";
constexpr const char* kTotalCoinsPath = "/api/game/v1/thirdparty/tarnwick/getgold";
// Both coin calls pass this to their failure wrapper with code -1 when a success brings no data.
constexpr const char* kNoData = "the reply has no data";

// Ids and codes come from the caller, so invalid UTF-8 is replaced here; the default handler would
// throw before the request is sent.
std::string Dump(const nlohmann::ordered_json& body) {
    return body.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

// Used for log lines inside reply handlers, where a throw over a bad byte would cost the caller
// its answer.
std::string DumpData(const nlohmann::json& data) {
    return data.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// The member's text form read as a whole number: 10 and "10" alike; none when missing or not one.
std::optional<int64_t> Amount(const nlohmann::json& data, const char* name) {
    if (!data.is_object()) return std::nullopt;
    auto it = data.find(name);
    if (it == data.end() || it->is_null()) return std::nullopt;
    const std::string text = it->is_string() ? it->get<std::string>() : it->dump();
    int64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole text must be used up: 10.0 dumps as "10.0" and is refused, as are "10 " and an
    // empty text. A value beyond 64 bits sets the error. Negative numbers pass.
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

// A null member counts as present here, while Amount gives none for it. So {"coin": null} gets
// past the "not found" check and is reported as not a whole number.
bool Has(const nlohmann::json& data, const char* name) {
    return data.is_object() && data.contains(name);
}
}  // namespace

// The reply goes to the caller only. Nothing is stored, so openId_ stays as SendAppOpenEvent set
// it.
void ZPSDK::GetOpenID(const std::string& appId, const std::string& code, const std::string& anonymousCode,
                      OpenIdSuccess onSuccess, Failure onFailure) {
    if (!Ready("GetOpenID", onFailure)) return;
    ZPNet* net = ZPNet::Instance();
    if (!net) {
        ZPDebug::LogError("[ZPSDK] no web layer: open id refused");
        if (onFailure) onFailure(-1, "no web layer");
        return;
    }
    // "app" is the SDK's own application id from the configuration, "app_id" the host platform's
    // id passed in.
    const nlohmann::ordered_json body{
        {"app", sdkConfig_->appId()}, {"app_id", appId}, {"code", code}, {"anonymous_code", anonymousCode}};
    net->POST<ZPOpenIdResponse>(
        GetBaseUrl() + kOpenIdPath, Dump(body), GetBaseHeader(),
        [onSuccess](const std::optional<ZPOpenIdResponse>& reply) {
            // Whatever the data holds, or none: the exchange succeeded.
            if (onSuccess) onSuccess(reply.value_or(ZPOpenIdResponse()));
        },
        onFailure);
}

// Missing sources give empty texts and no member is left out, so the body has the same shape
// without a device, a bridge or a configuration. The version is empty when unknown, where
// BuildEnvelope would send null.
nlohmann::ordered_json ZPSDK::BuildCoinTaskBody(const std::string& appId, const std::string& openId,
                                                const std::string& taskId, const std::string& hostPlatform) {
    const engine::Device* device = engine::Device::Of(engine());
    std::string deviceName;
    // The device offers its name only as one of its properties, so the list is searched; if the
    // name occurs twice, the last one counts.
    if (device)
        for (const auto& [name, value] : device->properties())
            if (name == "deviceName") deviceName = value;
    const std::string version =
        bridge_ ? bridge_->GetKeyValueFromNativeCode("zp_app_version").value_or("") : std::string();
    nlohmann::ordered_json extra{{"os_version", device ? device->operatingSystem() : std::string()},
                                 {"version_code", ""},
                                 {"version_name", version},
                                 {"channel", ""},
                                 {"app_name", ""},
                                 {"device_platform", osName_},
                                 {"device_type", deviceName},
                                 {"device_brand", device ? device->model() : std::string()}};
    return nlohmann::ordered_json{{"app", sdkConfig_ ? sdkConfig_->appId() : std::string()},
                                  {"app_id", appId},
                                  {"task_id", taskId},
                                  {"open_id", openId},
                                  {"host_name", hostPlatform},
                                  {"extra", std::move(extra)}};
}

void ZPSDK::CompleteCoinTask(const std::string& appId, const std::string& openId, const std::string& taskId,
                             CoinTaskSuccess onSuccess, Failure onFailure) {
    if (!Ready("CompleteCoinTask", onFailure)) return;
    // Checked before the web layer and before any body is built, because the body needs it as
    // "host_name". This refusal has its own code, kNoHostPlatform.
    const std::string host = bridge_ ? bridge_->hostPlatform() : std::string();
    if (host.empty()) {
        ZPDebug::LogError("CompleteCoinTask: hostPlatform is null");
        if (onFailure) onFailure(kNoHostPlatform, "hostPlatform is null!");
        return;
    }
    // Folds web-layer failures and empty replies into one code and keeps the original inside the
    // text: failed(-1, "no web layer") gives the caller -4 with "CompleteCoinTask error:-1,no web
    // layer". The direct onFailure calls below bypass it to report kCoinNotFound.
    auto failed = [onFailure](int64_t code, const std::string& message) {
        const std::string text = "CompleteCoinTask error:" + std::to_string(code) + "," + message;
        ZPDebug::LogError(text);
        if (onFailure) onFailure(kCoinRequestFailed, text);
    };
    ZPNet* net = ZPNet::Instance();
    if (!net) return failed(-1, "no web layer");
    const std::string body = Dump(BuildCoinTaskBody(appId, openId, taskId, host));
    // The logged body holds neither the app key nor the token. The token travels in the headers,
    // which must stay out of this line.
    ZPDebug::Log("CompleteCoinTask: " + body);
    net->POST<nlohmann::json>(
        GetBaseUrl() + kCoinTaskPath, body, GetBaseHeader(),
        [onSuccess, onFailure, failed](const std::optional<nlohmann::json>& data) {
            if (!data) return failed(-1, kNoData);
            ZPDebug::Log("CompleteCoinTask: " + DumpData(*data));
            if (!Has(*data, "coin")) {
                const std::string text = "CompleteCoinTask error: coin not found!";
                ZPDebug::LogError(text);
                if (onFailure) onFailure(kCoinNotFound, text);
                return;
            }
            const auto coin = Amount(*data, "coin");
            const auto total = Amount(*data, "total_coin");
            // This tests whether an amount was read, not its value, so a coin of 0 still succeeds.
            // {"coin": 10, "total_coin": "250"} gives onSuccess(10, 250), while {"coin": 10} fails
            // because the total is missing.
            if (!coin || !total) {
                // Reported, not only logged: the caller would otherwise wait for ever.
                const std::string text =
                    Has(*data, "total_coin")
                        ? "CompleteCoinTask error: coin or total_coin is not a whole number"
                        : "CompleteCoinTask error: total_coin not found!";
                ZPDebug::LogException(std::runtime_error(text));
                if (onFailure) onFailure(kCoinNotFound, text);
                return;
            }
            if (onSuccess) onSuccess(*coin, *total);
        },
        failed);
}

// Follows the pattern of CompleteCoinTask but needs no host platform, so kNoHostPlatform cannot
// occur. A call before Init reports -1 straight from Ready, not through the wrapper.
void ZPSDK::GetTotalCoins(const std::string& appId, TotalCoinsSuccess onSuccess, Failure onFailure) {
    if (!Ready("GetTotalCoins", onFailure)) return;
    // Captures a copy of onFailure, since it also serves as the request's failure handler and runs
    // after this function has returned.
    auto failed = [onFailure](int64_t code, const std::string& message) {
        const std::string text = "GetTotalCoins error:" + std::to_string(code) + "," + message;
        ZPDebug::LogError(text);
        if (onFailure) onFailure(kCoinRequestFailed, text);
    };
    ZPNet* net = ZPNet::Instance();
    if (!net) return failed(-1, "no web layer");
    const nlohmann::ordered_json body{{"app", sdkConfig_->appId()}, {"app_id", appId}};
    net->POST<nlohmann::json>(
        GetBaseUrl() + kTotalCoinsPath, Dump(body), GetBaseHeader(),
        [onSuccess, onFailure, failed](const std::optional<nlohmann::json>& data) {
            if (!data) return failed(-1, kNoData);
            ZPDebug::Log("GetTotalCoins: " + DumpData(*data));
            if (!Has(*data, "total_coin")) {
                const std::string text = "GetTotalCoins error: coin not found!";
                ZPDebug::LogError(text);
                if (onFailure) onFailure(kCoinNotFound, text);
                return;
            }
            const auto total = Amount(*data, "total_coin");
            // A balance of 0 is a valid answer and reaches onSuccess; only an unreadable amount,
            // such as null or 12.5, ends here.
            if (!total) {
                const std::string text = "GetTotalCoins error: total_coin is not a whole number";
                ZPDebug::LogException(std::runtime_error(text));
                if (onFailure) onFailure(kCoinNotFound, text);
                return;
            }
            if (onSuccess) onSuccess(*total);
        },
        failed);
}

}  // namespace Quillarbor
