#pragma once
// The service SDK's web layer: every request to the game API and the cloud object store. Three
// routines that differ in what they make of the reply (the {code, msg, data} envelope, raw text, the
// cloud store's own reply) and an older pair kept for callers that still use it. Each request is a
// sequence owned by the component that starts it, over the engine's HttpClient; callbacks run once,
// on the main thread, on a later frame. Nothing is queued, retried, cached or cancelled.
//
// A callback runs after the reply has been read, outside the guard that turns a bad reply into a
// failure: a fault raised inside it is logged and never leads to a second call. A caller for whom a
// success without data is a failure checks for the data itself.
//
// Logged bodies, header maps and replies go through ZPRedaction: no app key, token, signature or
// session id reaches the log.
#include <cstdint>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

#include <nlohmann/json.hpp>

#include "engine/core/coroutine.h"
#include "engine/core/process_reset.h"
#include "engine/services/http_operation.h"
#include "engine/services/http_request.h"
#include "sdk/singleton_component.h"
#include "sdk/zp_debug.h"
#include "sdk/zp_redaction.h"
#include "sdk/zp_result.h"

namespace Quillarbor {

class ZPNet : public SingletonComponent<ZPNet> {
public:
    static constexpr std::string_view kTypeName = "ZPNet";
    static constexpr const char* kObjectName = "__zp_net__";
    // The whole request, connecting included.
    static constexpr double kWebTimeoutSeconds = 5;
    static constexpr double kCloudTimeoutSeconds = 3;

    // Absent: no header map at all (the cloud routine then uses its own).
    using Headers = std::optional<engine::HttpHeaders>;
    using FailedCallback = std::function<void(int64_t code, const std::string& message)>;
    template <class T>
    using SuccessCallback = std::function<void(const std::optional<T>& data)>;
    using TextCallback = std::function<void(const std::string& text)>;
    using CloudCallback = std::function<void(bool ok, const std::optional<nlohmann::json>& value)>;
    // The older transport's view of a response: none when no answer came.
    using ResponseHeaders = std::optional<std::map<std::string, std::string>>;

    // What a running request carries for its reply handling and its log lines.
    struct Exchange {
        std::string url;
        std::string method;
        std::string jsonParam;
        Headers httpHeader;
        bool logError = true;
    };
    // How the transfer ended: error is set on a transport failure (no answer, time-out, HTTP status
    // of 400 or more), status is 0 when no answer arrived.
    struct Answer {
        int status = 0;
        std::optional<std::string> error;
        std::string text;
    };
    // One request out and, on co_await, its Answer. Without an HTTP client it waits a frame (a caller
    // never hears back inside its own call) and answers "no HTTP client".
    struct Reply {
        std::shared_ptr<engine::HttpOperation> operation;
        bool await_ready() const noexcept { return operation && operation->isDone(); }
        void await_suspend(engine::Coroutine::Handle waiting) const {
            if (operation)
                engine::AwaitOperation{operation}.await_suspend(waiting);
            else
                engine::NextFrame{}.await_suspend(waiting);
        }
        Answer await_resume() const { return operation ? AnswerOf(operation) : NoClient(); }
    };
    static Reply SendAndAnswer(const Exchange& request, bool withBody, double timeoutSeconds) {
        return Reply{Send(request, withBody, timeoutSeconds)};
    }

    // Debug mode, which adds the "[>]" and "[<]" lines. The SDK core points this at its own switch;
    // until then the SDK is not in debug mode.
    static inline engine::ProcessStatic<std::function<bool()>> isDebugSource;
    static bool IsDebug();

    // Tests may shorten every time-out by this factor and look at each request as it goes out.
    static inline double s_timeoutScaleForTests = 1;
    static inline std::function<void(const engine::HttpRequest&)> s_onSendForTests;
    static void ResetForTests();

    // Typed requests, started on this object; the GET carries the body too.
    template <class T>
    void POST(std::string url, std::string jsonParam, Headers httpHeader, SuccessCallback<T> onSuccess,
              FailedCallback onFailed) {
        StartExchange(runWebRequest<T>(std::move(url), "POST", std::move(jsonParam), std::move(httpHeader),
                                       std::move(onSuccess), onFailed, true),
                      onFailed);
    }
    template <class T>
    void Get(std::string url, std::string jsonParam, Headers httpHeader, SuccessCallback<T> onSuccess,
             FailedCallback onFailed) {
        StartExchange(runWebRequest<T>(std::move(url), "GET", std::move(jsonParam), std::move(httpHeader),
                                       std::move(onSuccess), onFailed, true),
                      onFailed);
    }
    // A GET without body or headers whose reply text is handed back as it is.
    void DirectGet(std::string url, TextCallback onSuccess, FailedCallback onFailed, bool logError);

    // The sequences; whoever starts one owns it.
    template <class T>
    engine::Coroutine runWebRequest(std::string url, std::string method, std::string jsonParam,
                                    Headers httpHeader, SuccessCallback<T> onSuccess, FailedCallback onFailed,
                                    bool logError);
    engine::Coroutine runDirectWebRequest(std::string url, std::string method, std::string jsonParam,
                                          Headers httpHeader, TextCallback onSuccess, FailedCallback onFailed,
                                          bool logError);
    // Without a header map: {"Content-Type": "application/json", "token": token}.
    static engine::Coroutine runCloudWebRequest(std::string url, std::string token, std::string method,
                                                std::string jsonParam, Headers httpHeader,
                                                CloudCallback callback, bool logError);

    // The older transport: a GET handing back the text, and a POST of JSON read as the envelope.
    engine::Coroutine runDirectWWW(std::string url, TextCallback onSuccess, FailedCallback onFailed);
    template <class T>
    engine::Coroutine runWWW(std::string url, std::string method, std::string jsonParam, Headers httpHeader,
                             SuccessCallback<T> onSuccess, FailedCallback onFailed);

    template <class T>
    static void onResult(const Exchange& request, const Answer& answer, const SuccessCallback<T>& onSuccess,
                         const FailedCallback& onFailed);
    static void onCloudResult(const Exchange& request, const Answer& answer, const CloudCallback& callback);

    // The status in the "STATUS" entry; 0, with an error line, when there is none.
    static int getResponseCode(const ResponseHeaders& headers);
    // "HTTP/1.1 404 Not Found" gives 404; a line without three parts, or a code that is not a
    // 32-bit integer, gives 0 with an error line.
    static int parseResponseCode(std::string_view statusLine);
    // The engine keeps no response headers: the status line is made from the answer's status.
    static ResponseHeaders ResponseHeadersOf(int status);

    // The last piece of the address split on "/".
    static std::string LastSegment(std::string_view url);

protected:
    void Init() override;

private:
    // The request goes out now; none when there is no engine or HTTP client.
    static std::shared_ptr<engine::HttpOperation> Send(const Exchange& request, bool withBody,
                                                       double timeoutSeconds);
    static Answer AnswerOf(const std::shared_ptr<engine::HttpOperation>& operation);
    static Answer NoClient();
    void StartExchange(engine::Coroutine sequence, const FailedCallback& onFailed);

    // The warning lines of a failure branch: banner and address (when a banner is given), header map
    // (when there is one), body.
    static void LogExchange(const char* banner, const Exchange& request);
    static bool IsContentType(std::string_view name);
    static void LogAtChosenLevel(bool logError, const std::string& line);

    // Runs a callback; its fault is logged at exception level and goes no further.
    template <class F, class... Args>
    static void Call(const F& callback, Args&&... args) {
        if (!callback) return;
        try {
            callback(std::forward<Args>(args)...);
        } catch (const std::exception& fault) {
            ZPDebug::LogException(fault);
        } catch (...) {
            ZPDebug::LogException(std::runtime_error("a callback raised a fault that is not an exception"));
        }
    }
};

template <class T>
engine::Coroutine ZPNet::runWebRequest(std::string url, std::string method, std::string jsonParam,
                                       Headers httpHeader, SuccessCallback<T> onSuccess,
                                       FailedCallback onFailed, bool logError) {
    const Exchange request{std::move(url), std::move(method), std::move(jsonParam), std::move(httpHeader),
                           logError};
    Answer answer = co_await SendAndAnswer(request, true, kWebTimeoutSeconds);
    onResult<T>(request, answer, onSuccess, onFailed);
}

template <class T>
engine::Coroutine ZPNet::runWWW(std::string url, std::string /*method*/, std::string jsonParam,
                                Headers httpHeader, SuccessCallback<T> onSuccess, FailedCallback onFailed) {
    // Always a POST of JSON, whatever the method says.
    if (!httpHeader) httpHeader.emplace();
    bool typed = false;
    for (const auto& [name, value] : *httpHeader)
        typed = typed || IsContentType(name);
    if (!typed) httpHeader->emplace_back("Content-Type", "application/json");
    const Exchange request{std::move(url), "POST", std::move(jsonParam), std::move(httpHeader), true};
    Answer answer = co_await SendAndAnswer(request, true, kWebTimeoutSeconds);
    answer.status = getResponseCode(ResponseHeadersOf(answer.status));
    onResult<T>(request, answer, onSuccess, onFailed);
}

template <class T>
void ZPNet::onResult(const Exchange& request, const Answer& answer, const SuccessCallback<T>& onSuccess,
                     const FailedCallback& onFailed) {
    const bool debug = IsDebug();
    if (debug) ZPDebug::Log("[>] " + LastSegment(request.url) + " : " + ZPRedaction::Body(request.jsonParam));
    if (answer.error) {
        LogExchange("------------server connect error------------", request);
        LogAtChosenLevel(request.logError, "connect error : " + *answer.error);
        Call(onFailed, int64_t{answer.status}, *answer.error);
        return;
    }
    // Only the reading is guarded; the callbacks below run outside it.
    ZPResult<T> result;
    try {
        result = ZPResult<T>::Parse(answer.text);
    } catch (const std::exception& fault) {
        const std::string message = fault.what();
        ZPDebug::LogError("server exception: " + message);
        Call(onFailed, int64_t{-1}, message);
        return;
    }
    if (!result.isSuccess()) {
        LogExchange("------------server error------------", request);
        const std::string msg = result.msg.value_or(std::string());
        ZPDebug::LogError("server error : " + std::to_string(result.code) + ", " + msg);
        Call(onFailed, int64_t{result.code}, msg);
        return;
    }
    if (debug) ZPDebug::LogSuccess("[<]" + ZPRedaction::Body(answer.text));
    Call(onSuccess, result.data);
}

}  // namespace Quillarbor
