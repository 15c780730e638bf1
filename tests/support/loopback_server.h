#pragma once
// A web server for tests on 127.0.0.1 and a free port, with its own threads, stopped by the test or
// when it goes out of scope. Add routes, then Start. Requests that reach a route are recorded.
// A handler that must hold its answer (time-outs, cancels, half-sent downloads) calls
// WaitForRelease(), which returns once the test calls Release() or the server stops.
#include <atomic>
#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// Only a handler's body needs the whole web server's header: a test that writes one includes it.
namespace httplib {
struct Request;
struct Response;
class Server;
}  // namespace httplib

namespace testsupport {

class LoopbackServer {
public:
    using Handler = std::function<void(const httplib::Request&, httplib::Response&)>;

    // Header names match whatever their case, as in HTTP.
    struct HeaderNameLess {
        bool operator()(const std::string& a, const std::string& b) const;
    };
    using Headers = std::multimap<std::string, std::string, HeaderNameLess>;

    struct Request {
        std::string method;
        std::string path;
        std::string body;
        // As the client sent them (the server's own REMOTE_ADDR and the like taken out).
        Headers headers;
        bool HasHeader(const std::string& name) const { return headers.count(name) > 0; }
        std::string Header(const std::string& name) const;
    };

    // Tls: https with a certificate made for this run and signed by nobody a client trusts.
    enum class Mode { Plain, Tls };
    explicit LoopbackServer(Mode mode = Mode::Plain);
    ~LoopbackServer();
    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;

    void Get(const std::string& pattern, Handler handler);
    void Post(const std::string& pattern, Handler handler);
    // A route that always answers the same.
    void Reply(const std::string& method, const std::string& pattern, int status, std::string body,
               std::string contentType = "text/plain");

    bool Start();
    void Stop();

    int port() const { return port_; }
    std::string Url(const std::string& path) const;
    std::vector<Request> requests() const;

    // In a handler: false when the server is stopping.
    bool WaitForRelease();
    void Release();
    int holding() const;

private:
    Handler Recorded(Handler handler);

    Mode mode_;
    std::unique_ptr<httplib::Server> server_;
    std::thread thread_;
    int port_ = -1;
    std::atomic<bool> exited_{false};
    mutable std::mutex mutex_;
    std::condition_variable cv_;
    std::vector<Request> requests_;
    int holding_ = 0;
    bool released_ = false;
    bool stopping_ = false;
};

}  // namespace testsupport
