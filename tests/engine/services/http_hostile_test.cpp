// Web requests against a server that breaks the rules: replies cut off inside their headers, and
// bodies longer than the caller will hold in memory.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <fstream>
#include <functional>
#include <thread>

#include "engine/core/log.h"
#include "engine/services/files.h"
#include "engine/services/http_client.h"
#include "support/address_space_limit.h"
#include "support/engine_fixture.h"
#include "support/processes.h"
#include "support/temp_dir.h"

using engine::HttpClient;
using engine::HttpOperation;
using engine::HttpRequest;
namespace fs = std::filesystem;

namespace {

bool SendAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        ssize_t n = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (n <= 0) return false;
        bytes.remove_prefix(static_cast<size_t>(n));
    }
    return true;
}

// A bare socket on 127.0.0.1 and a free port: every connection's request head is read, then the
// answer is whatever `answer` writes before the connection is closed. Stops when it goes out of scope.
class HostileServer {
public:
    using Answer = std::function<void(int fd)>;

    explicit HostileServer(Answer answer) : answer_(std::move(answer)) {
        listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof addr;
        if (::bind(listener_, reinterpret_cast<sockaddr*>(&addr), len) == 0 && ::listen(listener_, 8) == 0 &&
            ::getsockname(listener_, reinterpret_cast<sockaddr*>(&addr), &len) == 0)
            port_ = ntohs(addr.sin_port);
        thread_ = std::thread([this] { Serve(); });
    }
    ~HostileServer() {
        stopping_ = true;
        ::shutdown(listener_, SHUT_RDWR);  // wakes a pending accept
        if (thread_.joinable()) thread_.join();
        ::close(listener_);
    }
    std::string Url(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(port_) + path;
    }
    bool stopping() const { return stopping_; }

private:
    void Serve() {
        while (!stopping_) {
            int c = ::accept(listener_, nullptr, nullptr);
            if (c < 0) return;
            std::string head;
            char buffer[4096];
            while (head.find("\r\n\r\n") == std::string::npos) {
                ssize_t n = ::recv(c, buffer, sizeof buffer, 0);
                if (n <= 0) break;
                head.append(buffer, static_cast<size_t>(n));
            }
            answer_(c);
            ::close(c);
        }
    }

    Answer answer_;
    int listener_ = -1;
    int port_ = 0;
    std::atomic<bool> stopping_{false};
    std::thread thread_;
};

HostileServer::Answer Writes(std::string bytes) {
    return [bytes = std::move(bytes)](int fd) { SendAll(fd, bytes); };
}

class HttpHostile : public testsupport::EngineTest {
protected:
    const testsupport::AddressSpaceLimit limit;
    testsupport::TempDir dir;
    HttpClient& http = engine.AddSubsystem<HttpClient>(engine);

    std::shared_ptr<HttpOperation> Run(HttpRequest request) {
        auto op = http.Send(std::move(request));
        for (int i = 0; i < 3000 && !op->isDone(); ++i) {
            http.WaitForActivity(10);
            Frames(1);
        }
        EXPECT_TRUE(op->isDone()) << op->url();
        return op;
    }
    bool HasPartialFile() const {
        for (const auto& e : fs::directory_iterator(dir.path()))
            if (e.path().filename().string().find(".part-") != std::string::npos) return true;
        return false;
    }
};

TEST_F(HttpHostile, AReplyCutOffInsideItsHeadersFailsAndADownloadKeepsTheOldFile) {
    struct Case {
        const char* name;
        const char* reply;
    } cases[] = {
        {"inside a header line", "HTTP/1.1 200 OK\r\nContent-Type: text/pl"},
        {"after the status line", "HTTP/1.1 200 OK\r\n"},
        {"before the empty line", "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\n"},
        {"with a length", "HTTP/1.1 200 OK\r\nContent-Length: 5\r\n"},
        {"a redirect's head", "HTTP/1.1 302 Found\r\nLocation: /elsewhere\r\n"},
        {"after a 100 Continue", "HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 200 OK\r\n"},
    };
    const fs::path target = dir / "video.mp4";
    for (const Case& c : cases) {
        HostileServer server(Writes(c.reply));
        engine::LogCapture log;
        auto get = Run(HttpRequest::Get(server.Url("/config")));
        EXPECT_FALSE(get->succeeded()) << c.name;
        EXPECT_EQ(get->status(), 0) << c.name << ": no answer arrived";
        ASSERT_TRUE(engine::Files::WriteAll(target, "previous"));
        auto download = Run(HttpRequest::Download(server.Url("/video.mp4"), target));
        EXPECT_FALSE(download->succeeded()) << c.name;
        EXPECT_EQ(engine::Files::ReadAll(target), "previous") << c.name;
        EXPECT_FALSE(HasPartialFile()) << c.name;
    }
    // The same server shape with the head complete: a body ended by the close is a whole reply.
    HostileServer whole(Writes("HTTP/1.1 200 OK\r\nConnection: close\r\n\r\nnew"));
    auto download = Run(HttpRequest::Download(whole.Url("/video.mp4"), target));
    ASSERT_TRUE(download->succeeded()) << download->error();
    EXPECT_EQ(engine::Files::ReadAll(target), "new");
}

TEST_F(HttpHostile, ABodyPastTheRequestsLimitFails) {
    constexpr size_t kLimit = 1000;
    struct Case {
        const char* name;
        size_t size;
        bool announced;  // a Content-Length, or a body ended by the close
        bool ok;
    } cases[] = {
        {"at the limit", kLimit, true, true},
        {"at the limit, unannounced", kLimit, false, true},
        {"past the limit", kLimit + 1, true, false},
        {"past the limit, unannounced", kLimit + 1, false, false},
        {"far past the limit", 50 * kLimit, true, false},
    };
    for (const Case& c : cases) {
        const std::string head = std::string("HTTP/1.1 200 OK\r\nConnection: close\r\n") +
                                 (c.announced ? "Content-Length: " + std::to_string(c.size) + "\r\n" : "") +
                                 "\r\n";
        HostileServer server(Writes(head + std::string(c.size, 'b')));
        HttpRequest request = HttpRequest::Get(server.Url("/list"));
        request.maxBytes = kLimit;
        auto op = Run(request);
        EXPECT_EQ(op->succeeded(), c.ok) << c.name << ": " << op->error();
        if (c.ok) {
            EXPECT_EQ(op->body().size(), c.size) << c.name;
        } else {
            EXPECT_NE(op->error().find("limit"), std::string::npos) << c.name << ": " << op->error();
        }
        // A download is held to the same limit, and one past it leaves nothing in its folder.
        const fs::path folder = dir / ("list-" + std::to_string(&c - cases));
        request.downloadTo = folder / "list.bin";
        auto download = Run(request);
        EXPECT_EQ(download->succeeded(), c.ok) << c.name << ": " << download->error();
        if (c.ok) {
            EXPECT_EQ(engine::Files::ReadAll(request.downloadTo)->size(), c.size) << c.name;
        } else {
            EXPECT_NE(download->error().find("limit"), std::string::npos)
                << c.name << ": " << download->error();
            EXPECT_TRUE(fs::is_empty(folder)) << c.name << ": the partial file is left";
        }
    }
}

TEST_F(HttpHostile, EveryRequestHasABodyLimitByDefault) {
    // A server that never stops sending: the reply fails once it passes the default, it is not taken
    // whole. The stream ends a little past the default so that a client without a limit fails this
    // test instead of filling memory.
    HostileServer server([&](int fd) {
        if (!SendAll(fd, "HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n")) return;
        const std::string chunk(64 * 1024, 'x');
        for (size_t sent = 0; sent <= HttpRequest::kDefaultMaxBytes && !server.stopping();
             sent += chunk.size())
            if (!SendAll(fd, chunk)) return;
    });
    auto op = Run(HttpRequest::Get(server.Url("/endless")));
    EXPECT_FALSE(op->succeeded());
    EXPECT_NE(op->error().find("limit"), std::string::npos) << op->error();
    EXPECT_TRUE(op->body().empty()) << "nothing of an overlong reply is handed out";
}

// A download killed with its process leaves its partial file; the next download into that folder
// removes it, and not the partial file of a download still running elsewhere.
TEST_F(HttpHostile, ADownloadRemovesThePartialFilesOfDeadDownloaders) {
    testsupport::IdleProcess other;
    const fs::path folder = dir / "MoreGame";
    ASSERT_TRUE(engine::Files::CreateFolder(folder));
    const fs::path dead = folder / ("a.mp4.part-" + std::to_string(testsupport::EndedProcessId()) + "-1");
    const fs::path running = folder / ("b.mp4.part-" + std::to_string(other.pid()) + "-1");
    std::ofstream(dead) << "half";
    std::ofstream(running) << "half";
    HostileServer server(Writes("HTTP/1.1 200 OK\r\nContent-Length: 3\r\n\r\nnew"));
    auto download = Run(HttpRequest::Download(server.Url("/c.mp4"), folder / "c.mp4"));
    ASSERT_TRUE(download->succeeded()) << download->error();
    EXPECT_FALSE(engine::Files::Exists(dead));
    EXPECT_TRUE(engine::Files::Exists(running));
}

}  // namespace
