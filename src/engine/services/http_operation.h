#pragma once
// A web request under way: poll it, subscribe to `completed`, or co_await it. It completes on a
// later frame than the one that sent it, on the main thread. It fails on a transport error (no
// connection, time-out, TLS, too many redirects, a reply cut off inside its headers), on a reply
// longer than the request's maxBytes (a download's partial file is then removed), on a status of 400 or more
// (status() and body() then hold the server's answer) and when cancelled.
#include <cstdint>
#include <filesystem>
#include <string>

#include "engine/core/async.h"

namespace engine {

class HttpOperation : public AsyncOperation {
public:
    const std::string& method() const { return method_; }
    const std::string& url() const { return url_; }
    // The final HTTP status; 0 when no answer arrived.
    int status() const { return status_; }
    // The reply, or for a download that failed with a status, its first 64 KiB.
    const std::string& body() const { return body_; }
    // For downloads: the file, present only after a successful completion.
    const std::filesystem::path& downloadPath() const { return downloadTo_; }
    int64_t bytesReceived() const { return received_; }
    // -1 while the length is unknown.
    int64_t bytesExpected() const { return expected_; }
    bool cancelled() const { return cancelled_; }

private:
    friend class HttpClient;

    std::string method_;
    std::string url_;
    std::string body_;
    std::filesystem::path downloadTo_;
    int64_t received_ = 0;
    int64_t expected_ = -1;
    int status_ = 0;
    bool cancelled_ = false;
};

}  // namespace engine
