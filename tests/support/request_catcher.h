#pragma once
// A bare HTTP/1.1 server on 127.0.0.1 and a free port that takes one request whole, body included
// whatever the method (the loopback server's library drops the body of a GET), answers it with a
// fixed reply and closes. It stops when its one request is done or when it goes out of scope.
#include <atomic>
#include <mutex>
#include <string>
#include <thread>

namespace testsupport {

class RequestCatcher {
public:
    struct Caught {
        std::string method;
        std::string path;
        std::string head;  // the request line and header lines as sent
        std::string body;
    };

    explicit RequestCatcher(std::string replyBody, std::string contentType = "application/json");
    ~RequestCatcher();
    RequestCatcher(const RequestCatcher&) = delete;
    RequestCatcher& operator=(const RequestCatcher&) = delete;

    bool Start();
    std::string Url(const std::string& path) const;
    bool caught() const { return caught_; }
    Caught request() const;

private:
    void Serve();

    std::string reply_;
    std::string contentType_;
    int listener_ = -1;
    int port_ = -1;
    std::thread thread_;
    std::atomic<bool> caught_{false};
    mutable std::mutex mutex_;
    Caught request_;
};

}  // namespace testsupport
