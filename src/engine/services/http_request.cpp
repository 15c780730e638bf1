/*
 * Fills in request values without checking or sending them; a bad address or header is refused
 * only once HttpClient::Send prepares the request.
 */
#include "engine/services/http_request.h"

#include <nlohmann/json.hpp>

namespace engine {

HttpRequest HttpRequest::Get(std::string url, HttpHeaders headers) {
    HttpRequest r;
    r.url = std::move(url);
    r.headers = std::move(headers);
    return r;
}

HttpRequest HttpRequest::Post(std::string url, std::string body, HttpHeaders headers) {
    HttpRequest r;
    // The client sends a body for this method even when it is empty, as a POST of length 0.
    r.method = "POST";
    r.url = std::move(url);
    r.body = std::move(body);
    r.headers = std::move(headers);
    return r;
}

HttpRequest HttpRequest::PostJson(std::string url, const nlohmann::json& body, HttpHeaders headers) {
    // Text that is not valid UTF-8 is replaced rather than thrown about.
    return Post(std::move(url), body.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace),
                std::move(headers));
}

HttpRequest HttpRequest::Download(std::string url, std::filesystem::path to, HttpHeaders headers) {
    HttpRequest r = Get(std::move(url), std::move(headers));
    r.downloadTo = std::move(to);
    // The time-out spans the whole transfer, body included, so the default 30 seconds would cut
    // off a long download.
    r.timeoutSeconds = kDefaultDownloadTimeout;
    r.maxBytes = kDefaultMaxDownloadBytes;
    return r;
}

}  // namespace engine
