/*
 * Runs HTTP exchanges as coroutines and turns the way they end into a callback. A sequence packs
 * its arguments into an Exchange, Send hands that to the engine's HTTP client, and after the
 * co_await the Answer holds either an error or the reply text. The direct routines pass the text
 * on as it came, while the cloud routine has onCloudResult read it as JSON. The older GET also
 * takes the status through a rebuilt status line and back to a number. Bodies and headers go
 * through ZPRedaction before they are logged, and callbacks run through Call, which stops their
 * faults there.
 */
#include "sdk/zp_net.h"

#include <cctype>
#include <charconv>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/node.h"
#include "engine/resources/json_values.h"
#include "engine/services/http_client.h"

namespace Quillarbor {
namespace {
// Gives the last part of the line ResponseHeadersOf builds. parseResponseCode counts the parts but
// reads only the second, so the wording never changes the resulting code.
const char* ReasonPhrase(int status) {
    switch (status) {
        case 100:
            return "Continue";
        case 200:
            return "OK";
        case 201:
            return "Created";
        case 202:
            return "Accepted";
        case 204:
            return "No Content";
        case 301:
            return "Moved Permanently";
        case 302:
            return "Found";
        case 303:
            return "See Other";
        case 304:
            return "Not Modified";
        case 307:
            return "Temporary Redirect";
        case 308:
            return "Permanent Redirect";
        case 400:
            return "Bad Request";
        case 401:
            return "Unauthorized";
        case 403:
            return "Forbidden";
        case 404:
            return "Not Found";
        case 405:
            return "Method Not Allowed";
        case 408:
            return "Request Timeout";
        case 409:
            return "Conflict";
        case 413:
            return "Content Too Large";
        case 429:
            return "Too Many Requests";
        case 500:
            return "Internal Server Error";
        case 501:
            return "Not Implemented";
        case 502:
            return "Bad Gateway";
        case 503:
            return "Service Unavailable";
        case 504:
            return "Gateway Timeout";
        // The line must keep its three parts whatever the status, or it would read as no status.
        default:
            return "Unknown";
    }
}
}  // namespace

void ZPNet::Init() {
    node()->SetName(kObjectName);
}

void ZPNet::ResetForTests() {
    SingletonComponent<ZPNet>::ResetForTests();
    s_timeoutScaleForTests = 1;
    s_onSendForTests = nullptr;
}

bool ZPNet::IsDebug() {
    if (!isDebugSource) return false;
    // A fault in the source is logged and counts as debug off, so asking for the mode cannot break
    // the handling of a reply.
    try {
        return isDebugSource();
    } catch (const std::exception& fault) {
        ZPDebug::LogException(fault);
        return false;
    }
}

// "api/user/login" gives "login", an address without a slash comes back whole, and one ending in a
// slash gives an empty text.
std::string ZPNet::LastSegment(std::string_view url) {
    const size_t slash = url.rfind('/');
    return std::string(slash == std::string_view::npos ? url : url.substr(slash + 1));
}

// onFailed is copied into the sequence, not moved, because StartExchange needs it as well if the
// sequence is refused.
void ZPNet::DirectGet(std::string url, TextCallback onSuccess, FailedCallback onFailed, bool logError) {
    StartExchange(runDirectWebRequest(std::move(url), "GET", std::string(), std::nullopt,
                                      std::move(onSuccess), onFailed, logError),
                  onFailed);
}

void ZPNet::StartExchange(engine::Coroutine sequence, const FailedCallback& onFailed) {
    if (StartCoroutine(std::move(sequence)).valid()) return;
    // Only an object on its way out refuses; its caller still hears back once.
    const std::string why = "the web layer's object is inactive or going away";
    ZPDebug::LogError("request not started: " + why);
    // Code 0 is also what an exchange that got no answer reports.
    Call(onFailed, int64_t{0}, why);
}

std::shared_ptr<engine::HttpOperation> ZPNet::Send(const Exchange& request, bool withBody,
                                                   double timeoutSeconds) {
    engine::Engine* engine = engine::Engine::Current();
    engine::HttpClient* http = engine ? engine::HttpClient::Of(*engine) : nullptr;
    // An empty operation is a valid result: Reply then waits a frame and answers through NoClient.
    if (!http) return nullptr;
    engine::HttpRequest sent;
    sent.method = request.method;
    sent.url = request.url;
    if (request.httpHeader) sent.headers = *request.httpHeader;
    if (withBody) sent.body = request.jsonParam;
    sent.timeoutSeconds = timeoutSeconds * s_timeoutScaleForTests;
    // Connecting gets the same limit as the whole request, so a slow connection can use up all of
    // it but gets no extra time.
    sent.connectTimeoutSeconds = sent.timeoutSeconds;
    // The hook must run before the request is moved into the client; it sees the time-outs already
    // scaled.
    if (s_onSendForTests) s_onSendForTests(sent);
    return http->Send(std::move(sent));
}

// The status is kept on failure too, so a 404 gives status 404 together with an error, and the
// text stays empty. Callers therefore test error, not status.
ZPNet::Answer ZPNet::AnswerOf(const std::shared_ptr<engine::HttpOperation>& operation) {
    Answer answer;
    answer.status = operation->status();
    if (!operation->succeeded())
        answer.error = operation->error();
    else
        answer.text = operation->body();
    return answer;
}

ZPNet::Answer ZPNet::NoClient() {
    ZPDebug::LogError("no HTTP client runs: the request cannot go out");
    Answer answer;
    answer.error = "no HTTP client";
    return answer;
}

// The arguments are taken by value because the coroutine outlives the call that created it;
// references could dangle once it suspends. The Exchange lives in the coroutine's frame for the
// same reason and is still there for the log lines after the wait.
engine::Coroutine ZPNet::runDirectWebRequest(std::string url, std::string method, std::string jsonParam,
                                             Headers httpHeader, TextCallback onSuccess,
                                             FailedCallback onFailed, bool logError) {
    const Exchange request{std::move(url), std::move(method), std::move(jsonParam), std::move(httpHeader),
                           logError};
    // A body goes out only when there is one, which is how DirectGet, passing an empty text, sends
    // a plain GET.
    Answer answer = co_await SendAndAnswer(request, !request.jsonParam.empty(), kWebTimeoutSeconds);
    if (answer.error) {
        LogAtChosenLevel(request.logError, "[<][d]server connect error: " + *answer.error);
        Call(onFailed, int64_t{answer.status}, *answer.error);
        co_return;
    }
    if (IsDebug()) ZPDebug::LogSuccess("[<][d]" + ZPRedaction::Body(answer.text));
    Call(onSuccess, answer.text);
}

engine::Coroutine ZPNet::runCloudWebRequest(std::string url, std::string token, std::string method,
                                            std::string jsonParam, Headers httpHeader, CloudCallback callback,
                                            bool logError) {
    // The token is used only for this default map. A caller passing its own headers, even an empty
    // map, must put the token in them.
    if (!httpHeader)
        httpHeader = engine::HttpHeaders{{"Content-Type", "application/json"}, {"token", std::move(token)}};
    const Exchange request{std::move(url), std::move(method), std::move(jsonParam), std::move(httpHeader),
                           logError};
    if (IsDebug())
        ZPDebug::Log("[>] " + LastSegment(request.url) + " " + ZPRedaction::Body(request.jsonParam));
    // The body is attached whatever the method, GET included.
    Answer answer = co_await SendAndAnswer(request, true, kCloudTimeoutSeconds);
    onCloudResult(request, answer, callback);
}

// Sorts a cloud reply into one callback call. {"code":200,"msg":{"a":1}} gives true with {"a":1};
// {"code":7,"msg":"x"} gives false with that whole reply; text that is not JSON gives false with
// code -1 and the fault's message. A transport failure gives false with the HTTP status as the
// code, or 0 when no answer came.
void ZPNet::onCloudResult(const Exchange& request, const Answer& answer, const CloudCallback& callback) {
    if (answer.error) {
        LogExchange("------------server connect error------------", request);
        LogAtChosenLevel(request.logError, "Cloud connect error: " + *answer.error);
        Call(callback, false,
             std::optional<nlohmann::json>(nlohmann::json{{"code", answer.status}, {"msg", *answer.error}}));
        return;
    }
    if (IsDebug()) ZPDebug::LogSuccess("[<]" + ZPRedaction::Body(answer.text));
    // Only the reading is guarded; the callback below runs outside it.
    bool ok = false;
    std::optional<nlohmann::json> value;
    try {
        nlohmann::json reply;
        std::string error;
        if (!engine::json::Parse(answer.text, reply, error))
            throw ZPReplyFault("the reply is not JSON (" + error + ")");
        ZPReplyReader::Object(reply, "the reply");
        // Member leaves its output alone when the member is absent or null, so without this test
        // such a reply would keep code at 0 and pass for a success.
        if (!ZPReplyReader::Find(reply, "code")) throw ZPReplyFault("the reply has no \"code\"");
        int32_t code = 0;
        ZPReplyReader::Member(reply, "code", code);
        if (code == 0 || code == 200) {
            // The store carries its payload in "msg".
            ok = true;
            // The payload is copied because reply ends with the try block. A missing or null "msg"
            // leaves value empty, so success with no value is possible.
            if (const nlohmann::json* msg = ZPReplyReader::Find(reply, "msg")) value = *msg;
        } else if (code == 505 && request.url.find("api/velmstore") != std::string::npos) {
            // A key the store does not hold: found nothing, which is no failure.
            ZPDebug::LogWarning("[<]Cloud key not found!");
            ok = true;
        } else {
            LogExchange(nullptr, request);
            LogAtChosenLevel(request.logError, "Cloud server error : " + ZPRedaction::Body(answer.text));
            // The move comes last, after the log lines, and hands the caller the whole reply so it
            // can read the code and message itself.
            value = std::move(reply);
        }
    } catch (const std::exception& fault) {
        const std::string message = fault.what();
        LogExchange(nullptr, request);
        ZPDebug::LogError("Cloud exception: " + message);
        ZPDebug::LogException(fault);
        Call(callback, false, std::optional<nlohmann::json>(nlohmann::json{{"code", -1}, {"msg", message}}));
        // Returning here keeps the callback to a single call, since the one below would otherwise
        // run as well.
        return;
    }
    Call(callback, ok, value);
}

engine::Coroutine ZPNet::runDirectWWW(std::string url, TextCallback onSuccess, FailedCallback onFailed) {
    const Exchange request{std::move(url), "GET", std::string(), std::nullopt, true};
    Answer answer = co_await SendAndAnswer(request, false, kWebTimeoutSeconds);
    if (answer.error) {
        ZPDebug::LogError("server connect error: " + *answer.error);
        // The status makes a round trip: 404 becomes "HTTP/1.1 404 Not Found" and is parsed back
        // to 404. Status 0 yields no headers, so getResponseCode logs a line and gives 0.
        Call(onFailed, int64_t{getResponseCode(ResponseHeadersOf(answer.status))}, *answer.error);
        co_return;
    }
    if (IsDebug()) ZPDebug::LogSuccess("[<<<]" + ZPRedaction::Body(answer.text));
    Call(onSuccess, answer.text);
}

// Zero or less means no answer came, which is told apart from an answer by returning no map at
// all.
ZPNet::ResponseHeaders ZPNet::ResponseHeadersOf(int status) {
    if (status <= 0) return std::nullopt;
    return std::map<std::string, std::string>{
        {"STATUS", "HTTP/1.1 " + std::to_string(status) + " " + ReasonPhrase(status)}};
}

int ZPNet::getResponseCode(const ResponseHeaders& headers) {
    if (!headers) {
        LOG_ERROR(ZPDebug::kTag) << "no response headers.";
        return 0;
    }
    auto status = headers->find("STATUS");
    if (status == headers->end()) {
        LOG_ERROR(ZPDebug::kTag) << "response headers has no STATUS.";
        return 0;
    }
    return parseResponseCode(status->second);
}

// Splits on single spaces, so two in a row produce an empty part. "HTTP/1.1 404 Not Found" gives
// four parts, which is why the test below asks for at least three and not exactly three. The parts
// are views into statusLine and are used only while it lives.
int ZPNet::parseResponseCode(std::string_view statusLine) {
    std::vector<std::string_view> parts;
    for (size_t start = 0;;) {
        const size_t space = statusLine.find(' ', start);
        parts.push_back(statusLine.substr(start, space == std::string_view::npos ? space : space - start));
        if (space == std::string_view::npos) break;
        start = space + 1;
    }
    if (parts.size() < 3) {
        LOG_ERROR(ZPDebug::kTag) << "WWW invalid response status: " << statusLine;
        return 0;
    }
    const std::string_view code = parts[1];
    int32_t value = 0;
    const auto [end, error] = std::from_chars(code.data(), code.data() + code.size(), value);
    // from_chars stops at the first character that is no digit and still reports success, so "40x"
    // would read as 40 without the check that it reached the end. A number too large for 32 bits
    // sets error instead.
    if (code.empty() || error != std::errc() || end != code.data() + code.size()) {
        LOG_ERROR(ZPDebug::kTag) << "WWW invalid response code: " << code;
        return 0;
    }
    return value;
}

// The length test comes first so that the loop never indexes past kName. The cast is needed
// because tolower is undefined for negative char values.
bool ZPNet::IsContentType(std::string_view name) {
    constexpr std::string_view kName = "content-type";
    if (name.size() != kName.size()) return false;
    for (size_t i = 0; i < name.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(name[i])) != kName[i]) return false;
    return true;
}

void ZPNet::LogAtChosenLevel(bool logError, const std::string& line) {
    if (logError)
        ZPDebug::LogError(line);
    else
        ZPDebug::LogWarning(line);
}

// Without a banner the address is left out too. These lines are warnings whatever logError says;
// that flag only sets the level of the line logged through LogAtChosenLevel.
void ZPNet::LogExchange(const char* banner, const Exchange& request) {
    if (banner) {
        ZPDebug::LogWarning(banner);
        ZPDebug::LogWarning(request.url);
    }
    if (request.httpHeader) ZPDebug::LogWarning(ZPRedaction::Headers(*request.httpHeader));
    ZPDebug::LogWarning(ZPRedaction::Body(request.jsonParam));
}

}  // namespace Quillarbor
