// The remote configuration of ZPApplication: one GET per attempt, retried on scaled time after 2, 4,
// 8, ... s, and strict typed lookups in the answer.
#include <climits>
#include <cmath>
#include <cstdint>
#include <memory>

#include <nlohmann/json.hpp>

#include "app/zp_application.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/resources/json_values.h"
#include "engine/services/http_client.h"
#include "engine/services/service_settings.h"

namespace {

// Bundle ids and edition tags are plain words; anything else is escaped so that it cannot reshape
// the path or the query.
std::string EscapeForUrl(std::string_view text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : text) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                           c == '-' || c == '_' || c == '.' || c == '~';
        if (plain) {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    return out;
}

const nlohmann::json* Member(const std::unique_ptr<nlohmann::json>& doc, std::string_view key) {
    if (!doc || !doc->is_object() || doc->empty()) return nullptr;
    auto it = doc->find(key);
    return it == doc->end() ? nullptr : &*it;
}

}  // namespace

void ZPApplication::RequestRemoteParams() {
    if (AttemptUnderWay()) return;
    CanAdsByRemote = true;
    DoRequestRemoteParams();
}

bool ZPApplication::AttemptUnderWay() const {
    // One attempt at a time: only the retry of a failed one starts the next.
    if (!remoteRequestRunning()) return false;
    LOG_WARN("app") << "cloud data: an attempt is already under way";
    return true;
}

void ZPApplication::DoRequestRemoteParams() {
    if (AttemptUnderWay()) return;
    requestRoutine_ = StartCoroutine(RemoteRequestStep());
    if (!requestRoutine_.valid())
        LOG_ERROR("app") << "cloud data: the request cannot start on an inactive bridge";
}

engine::Coroutine ZPApplication::RemoteRequestStep() {
    const std::string id = identifier();
    const std::string tag = appTag();
    const std::string identifierAndTag = id + "?tag=" + tag;
    auto* http = engine::HttpClient::Of(engine());
    const auto* settings = engine::ServiceSettings::Of(engine());
    if (!http) {
        // Outcomes come on a later frame, as the client's do: the creation step's caller subscribes
        // after the request has started.
        co_await engine::NextFrame();
        OnRemoteAttemptFailed(identifierAndTag, "no HTTP client");
        co_return;
    }
    const std::string api = settings ? settings->gameApi : std::string();
    engine::HttpRequest request =
        engine::HttpRequest::Get(api + kRemotePath + EscapeForUrl(id) + "?tag=" + EscapeForUrl(tag));
    request.timeoutSeconds = remoteRequestTimeoutSeconds;
    auto operation = http->Send(std::move(request));
    co_await operation;
    if (!operation->succeeded()) {
        OnRemoteAttemptFailed(identifierAndTag, operation->error());
        co_return;
    }
    OnRemoteAnswer(operation->body());
}

void ZPApplication::OnRemoteAttemptFailed(const std::string& identifierAndTag, const std::string& why) {
    LOG_WARN("app") << "failed to get cloud data " << identifierAndTag << ", retry after "
                    << mNextRequestRemoteParamsTime << " seconds (" << why << ")";
    Invoke("RequestRemoteParams", static_cast<float>(mNextRequestRemoteParamsTime));
    mNextRequestRemoteParamsTime =
        mNextRequestRemoteParamsTime > INT_MAX / 2 ? INT_MAX : mNextRequestRemoteParamsTime * 2;
    onGetRemoteParamsFailed.Raise();
}

void ZPApplication::OnRemoteAnswer(const std::string& body) {
    LOG_INFO("app") << "succeeded to get cloud data.";
    nlohmann::json parsed;
    std::string error;
    const bool read = engine::json::Parse(body, parsed, error);
    if (!read || !parsed.is_object()) {
        LOG_ERROR("app") << "cloud data parse error:"
                         << (!read ? " the answer is not JSON (" + error + ")"
                                   : " the answer is not a JSON object");
        mRemoteJsonData.reset();
        onGetRemoteParamsError.Raise();
        return;
    }
    mRemoteJsonData = std::make_unique<nlohmann::json>(std::move(parsed));
    CanAdsByRemote = GetRemoteBool("ads", true);
    // Each subscriber is guarded on its own: a fault in one is logged as its own and costs neither
    // the document nor the others their news.
    onGetRemoteParamsCompleted.Raise();
    if (!GetRemoteBool("game_run", true)) {
        LOG_INFO("app") << "the remote switch game_run is off: quitting";
        QuitApplication();
    }
}

bool ZPApplication::GetRemoteBool(std::string_view key, bool defaultValue) const {
    const nlohmann::json* value = Member(mRemoteJsonData, key);
    return value && value->is_boolean() ? value->get<bool>() : defaultValue;
}

int ZPApplication::GetRemoteInt(std::string_view key, int defaultValue) const {
    const nlohmann::json* value = Member(mRemoteJsonData, key);
    if (!value) return defaultValue;
    if (value->is_number_unsigned()) {
        const auto n = value->get<uint64_t>();
        return n <= static_cast<uint64_t>(INT_MAX) ? static_cast<int>(n) : defaultValue;
    }
    if (value->is_number_integer()) {
        const auto n = value->get<int64_t>();
        return n >= INT_MIN && n <= INT_MAX ? static_cast<int>(n) : defaultValue;
    }
    return defaultValue;
}

float ZPApplication::GetRemoteFloat(std::string_view key, float defaultValue) const {
    const nlohmann::json* value = Member(mRemoteJsonData, key);
    if (!value || !value->is_number_float()) return defaultValue;
    const double d = value->get<double>();
    // Beyond a float's range is no float either.
    return std::isfinite(static_cast<float>(d)) ? static_cast<float>(d) : defaultValue;
}

std::string ZPApplication::GetRemoteString(std::string_view key, std::string defaultValue) const {
    const nlohmann::json* value = Member(mRemoteJsonData, key);
    return value && value->is_string() ? value->get<std::string>() : std::move(defaultValue);
}
