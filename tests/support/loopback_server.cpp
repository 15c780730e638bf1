/*
 * Runs an httplib server on its own thread and records each routed request before its handler
 * answers. Routes pass through Recorded, which wraps the handler. Start binds, launches the thread
 * and waits until the server accepts; Stop wakes held handlers, then ends the server and joins.
 * One mutex guards the recorded requests and the hold, release and stop state, which server
 * threads and the test share.
 */
#include "support/loopback_server.h"

#include <httplib.h>
#include <openssl/evp.h>
#include <openssl/x509.h>

#include <algorithm>
#include <cctype>

namespace testsupport {

namespace {

// Both free functions accept null, so a half-built identity is cleaned up too.
struct TlsIdentity {
    EVP_PKEY* key = nullptr;
    X509* cert = nullptr;
    ~TlsIdentity() {
        X509_free(cert);
        EVP_PKEY_free(key);
    }
};

// A self-signed certificate for 127.0.0.1: a client that verifies peers must refuse it.
bool MakeSelfSigned(TlsIdentity& id) {
    id.key = EVP_EC_gen("P-256");
    id.cert = X509_new();
    if (!id.key || !id.cert) return false;
    // X.509 versions count from zero, so 2 means version 3.
    X509_set_version(id.cert, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(id.cert), 1);
    // Valid from a minute ago, which tolerates a small clock difference, until an hour from now.
    X509_gmtime_adj(X509_getm_notBefore(id.cert), -60);
    X509_gmtime_adj(X509_getm_notAfter(id.cert), 3600);
    X509_set_pubkey(id.cert, id.key);
    X509_NAME* name = X509_get_subject_name(id.cert);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("127.0.0.1"),
                               -1, -1, 0);
    // Issuer equal to subject makes it self-signed. Signing comes last because the signature
    // covers the fields set above.
    X509_set_issuer_name(id.cert, name);
    return X509_sign(id.cert, id.key, EVP_sha256()) > 0;
}

}  // namespace

bool LoopbackServer::HeaderNameLess::operator()(const std::string& a, const std::string& b) const {
    // The characters are compared as unsigned because tolower is undefined for negative values
    // other than EOF.
    return std::lexicographical_compare(
        a.begin(), a.end(), b.begin(), b.end(),
        [](unsigned char x, unsigned char y) { return std::tolower(x) < std::tolower(y); });
}

std::string LoopbackServer::Request::Header(const std::string& name) const {
    auto it = headers.find(name);
    return it == headers.end() ? std::string() : it->second;
}

LoopbackServer::LoopbackServer(Mode mode) : mode_(mode) {
    if (mode == Mode::Tls) {
        TlsIdentity id;
        // The server's TLS context takes its own references, so `id` may go at the end of this
        // block. If no certificate could be made, server_ stays null: routes are then ignored and
        // Start returns false.
        if (MakeSelfSigned(id)) server_ = std::make_unique<httplib::SSLServer>(id.cert, id.key);
    } else {
        server_ = std::make_unique<httplib::Server>();
    }
    // One request per connection, so no idle kept-alive connection occupies a server thread.
    if (server_) server_->set_keep_alive_max_count(1);
}

LoopbackServer::~LoopbackServer() {
    Stop();
}

LoopbackServer::Handler LoopbackServer::Recorded(Handler handler) {
    return [this, handler = std::move(handler)](const httplib::Request& req, httplib::Response& res) {
        Request r{req.method, req.path, req.body, Headers(req.headers.begin(), req.headers.end())};
        for (const char* own : {"REMOTE_ADDR", "REMOTE_PORT", "LOCAL_ADDR", "LOCAL_PORT"})
            r.headers.erase(own);
        {
            // The lock ends before the handler runs, since WaitForRelease takes the same mutex.
            // Recording first lets the test see a request whose answer is still held.
            std::lock_guard<std::mutex> lock(mutex_);
            requests_.push_back(std::move(r));
        }
        handler(req, res);
    };
}

void LoopbackServer::Get(const std::string& pattern, Handler handler) {
    if (server_) server_->Get(pattern, Recorded(std::move(handler)));
}

void LoopbackServer::Post(const std::string& pattern, Handler handler) {
    if (server_) server_->Post(pattern, Recorded(std::move(handler)));
}

void LoopbackServer::Reply(const std::string& method, const std::string& pattern, int status,
                           std::string body, std::string contentType) {
    Handler h = [status, body = std::move(body), contentType = std::move(contentType)](
                    const httplib::Request&, httplib::Response& res) {
        res.status = status;
        res.set_content(body, contentType.c_str());
    };
    // Any method other than exactly "POST" becomes a GET route.
    if (method == "POST")
        Post(pattern, std::move(h));
    else
        Get(pattern, std::move(h));
}

bool LoopbackServer::Start() {
    if (!server_ || thread_.joinable()) return false;
    // Binding here, not on the thread, means the port is known when Start returns.
    port_ = server_->bind_to_any_port("127.0.0.1");
    if (port_ <= 0) return false;
    thread_ = std::thread([this] {
        server_->listen_after_bind();
        exited_ = true;
    });
    // A stop before the accept loop runs would be lost, so wait for it; a few yields at most.
    while (!server_->is_running() && !exited_)
        std::this_thread::yield();
    return !exited_;
}

void LoopbackServer::Stop() {
    {
        // Held handlers must be woken before the join, which would otherwise wait on them for
        // good. A second Stop, such as the destructor's, finds nothing left to join.
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    cv_.notify_all();
    if (server_) server_->stop();
    if (thread_.joinable()) thread_.join();
}

std::string LoopbackServer::Url(const std::string& path) const {
    return std::string(mode_ == Mode::Tls ? "https" : "http") + "://127.0.0.1:" + std::to_string(port_) +
           path;
}

std::vector<LoopbackServer::Request> LoopbackServer::requests() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return requests_;
}

bool LoopbackServer::WaitForRelease() {
    std::unique_lock<std::mutex> lock(mutex_);
    ++holding_;
    // released_ is not set back, so after one Release later calls return at once. Stopping wins
    // over a release: the result is then false.
    cv_.wait(lock, [this] { return released_ || stopping_; });
    --holding_;
    return !stopping_;
}

void LoopbackServer::Release() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        released_ = true;
    }
    cv_.notify_all();
}

int LoopbackServer::holding() const {
    std::lock_guard<std::mutex> lock(mutex_);
    // Let go, a handler holds nothing more, even before its thread wakes to answer.
    return released_ || stopping_ ? 0 : holding_;
}

}  // namespace testsupport
