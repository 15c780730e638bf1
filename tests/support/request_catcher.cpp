/*
 * Runs a one-shot HTTP exchange on a background thread. Start opens a loopback listener and
 * launches Serve, which accepts one connection, reads it until the announced body is in, stores
 * the parsed request and sends the fixed reply. The stored request is shared with the test's
 * thread under a mutex, and the caught flag is raised after it is filled, so a test should see
 * caught() true before it relies on request(). Url needs the port that a successful Start has set.
 */
#include "support/request_catcher.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <cstdlib>

namespace testsupport {
namespace {
// One send may take only part of the data, so this loops until all of it has gone. MSG_NOSIGNAL
// turns a client that has hung up into a false return instead of a SIGPIPE that would end the test
// process.
bool SendAll(int fd, const std::string& data) {
    size_t sent = 0;
    while (sent < data.size()) {
        ssize_t n = ::send(fd, data.data() + sent, data.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) return false;
        sent += static_cast<size_t>(n);
    }
    return true;
}

size_t ContentLength(const std::string& head) {
    // Header names are case-insensitive; the client under test writes this one as libcurl does.
    for (const char* name : {"\r\nContent-Length:", "\r\ncontent-length:"}) {
        // The leading CRLF in the name ties the match to the start of a header line. strtoul then
        // skips the blank after the colon and stops at the line's end.
        const size_t at = head.find(name);
        if (at != std::string::npos)
            return std::strtoul(head.c_str() + at + std::char_traits<char>::length(name), nullptr, 10);
    }
    // Without the header the body counts as empty, so the read ends with the head.
    return 0;
}
}  // namespace

RequestCatcher::RequestCatcher(std::string replyBody, std::string contentType)
    : reply_(std::move(replyBody)), contentType_(std::move(contentType)) {}

RequestCatcher::~RequestCatcher() {
    // Shutting the listener down wakes a thread still blocked in accept4. The close waits until
    // after the join, so that Serve never uses a descriptor number that has been given to
    // something else.
    if (listener_ >= 0) ::shutdown(listener_, SHUT_RDWR);
    if (thread_.joinable()) thread_.join();
    if (listener_ >= 0) ::close(listener_);
}

bool RequestCatcher::Start() {
    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (listener_ < 0) return false;
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the kernel pick a free port; getsockname below reads back which one it chose.
    addr.sin_port = 0;
    socklen_t len = sizeof(addr);
    if (::bind(listener_, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) != 0 ||
        ::listen(listener_, 1) != 0 ||
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&addr), &len) != 0)
        return false;
    port_ = ntohs(addr.sin_port);
    // Started last, when listener_ is already listening: a client may connect as soon as Start
    // returns, even before accept4 runs.
    thread_ = std::thread([this] { Serve(); });
    return true;
}

std::string RequestCatcher::Url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
}

RequestCatcher::Caught RequestCatcher::request() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return request_;
}

void RequestCatcher::Serve() {
    const int fd = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) return;
    // A client that connects and never sends must not keep the test from ending.
    timeval wait{10, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof(wait));
    std::string data;
    char buffer[4096];
    size_t headEnd = std::string::npos;
    size_t wanted = 0;
    for (;;) {
        if (headEnd == std::string::npos) {
            // For "POST /a HTTP/1.1", "Content-Length: 5" and the body "hello", headEnd is 35 and
            // wanted is 35 + 4 + 5 = 44 bytes.
            headEnd = data.find("\r\n\r\n");
            if (headEnd != std::string::npos)
                wanted = headEnd + 4 + ContentLength(data.substr(0, headEnd + 2));
        }
        if (headEnd != std::string::npos && data.size() >= wanted) break;
        const ssize_t n = ::recv(fd, buffer, sizeof(buffer), 0);
        if (n <= 0) break;
        data.append(buffer, static_cast<size_t>(n));
    }
    // A connection that ended before the blank line leaves nothing recorded and gets no reply; one
    // cut short within the body is still recorded with what came.
    if (headEnd != std::string::npos) {
        Caught c;
        c.head = data.substr(0, headEnd);
        c.body = data.substr(headEnd + 4);
        // In "POST /a HTTP/1.1" the blanks are at 4 and 7, so the path is the two characters from
        // 5, "/a".
        const size_t space = c.head.find(' ');
        const size_t second = c.head.find(' ', space + 1);
        c.method = c.head.substr(0, space);
        c.path = c.head.substr(space + 1, second - space - 1);
        {
            std::lock_guard<std::mutex> lock(mutex_);
            request_ = std::move(c);
        }
        // Before the reply: the client may be done with it before this thread runs again.
        caught_ = true;
        SendAll(fd, "HTTP/1.1 200 OK\r\nContent-Type: " + contentType_ + "\r\nContent-Length: " +
                        std::to_string(reply_.size()) + "\r\nConnection: close\r\n\r\n" + reply_);
    }
    ::close(fd);
}

}  // namespace testsupport
