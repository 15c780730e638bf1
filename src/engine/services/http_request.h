#pragma once
// One web request as the caller wants it sent. Headers go out exactly as given and in this order;
// the client adds none of its own (no Content-Type, Accept or Expect) beyond what HTTP itself needs
// (Host, Content-Length). They go only to the origin (scheme, host, port) of `url`: a redirect to
// another origin is sent without them.
#include <cstddef>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace engine {

using HttpHeaders = std::vector<std::pair<std::string, std::string>>;

struct HttpRequest {
    static constexpr double kDefaultConnectTimeout = 10;
    static constexpr double kDefaultTimeout = 30;
    static constexpr double kDefaultDownloadTimeout = 600;
    static constexpr int kDefaultMaxRedirects = 5;
    static constexpr size_t kDefaultMaxBytes = 16 * 1024 * 1024;
    static constexpr size_t kDefaultMaxDownloadBytes = size_t{1} << 30;

    std::string method = "GET";  // "GET" or "POST"; a GET may carry a body too
    std::string url;             // http or https only
    HttpHeaders headers;
    std::string body;  // bytes, sent as they are
    // When set, the reply goes to this file: written beside it under a temporary name and renamed into
    // place only once it is complete. Its folder is created when missing.
    std::filesystem::path downloadTo;
    double connectTimeoutSeconds = kDefaultConnectTimeout;
    // The whole request, connection and redirects included.
    double timeoutSeconds = kDefaultTimeout;
    // 303 turns the request into a GET without body, 301 and 302 turn a POST into one; 307 and 308
    // keep method and body.
    int maxRedirects = kDefaultMaxRedirects;
    // The most a reply may hold, in memory or in its download file. A longer one fails as a transport
    // failure does, and a download leaves no file behind, partial or whole.
    size_t maxBytes = kDefaultMaxBytes;

    static HttpRequest Get(std::string url, HttpHeaders headers = {});
    static HttpRequest Post(std::string url, std::string body, HttpHeaders headers = {});
    // The compact JSON text as the body; a Content-Type is still the caller's to give.
    static HttpRequest PostJson(std::string url, const nlohmann::json& body, HttpHeaders headers = {});
    static HttpRequest Download(std::string url, std::filesystem::path to, HttpHeaders headers = {});
};

}  // namespace engine
