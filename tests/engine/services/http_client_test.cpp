// Web requests against the loopback server: statuses, exact headers and bodies, later-frame
// delivery, time-outs, redirects, downloads, cancelling and TLS verification.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <functional>
#include <thread>

#include "engine/core/log.h"
#include "engine/services/files.h"
#include "engine/services/http_client.h"
#include "support/engine_fixture.h"
#include "support/loopback_server.h"
#include "support/temp_dir.h"

using engine::HttpClient;
using engine::HttpOperation;
using engine::HttpRequest;
using engine::LogLevel;
namespace fs = std::filesystem;

namespace {

// Large enough to be sent in two halves of 150000 bytes, which lets the tests look at a download
// midway.
constexpr size_t kFileSize = 300000;

// The letters repeat every 26 bytes, so shifted or repeated data shows up in a comparison. The
// second half of kFileSize starts at 150000, which is 6 past a multiple of 26, so with 'g';
// sending the start again would give 'a'.
std::string Pattern(size_t size) {
    std::string s(size, '\0');
    for (size_t i = 0; i < size; ++i)
        s[i] = static_cast<char>('a' + i % 26);
    return s;
}

// Looks only at the folder's own entries, so a test that uses a subfolder has to ask about it
// separately. The folder must exist, since the iterator throws otherwise.
bool HasPartialFile(const fs::path& folder) {
    for (const auto& e : fs::directory_iterator(folder))
        if (e.path().filename().string().find(".part-") != std::string::npos) return true;
    return false;
}

class Http : public testsupport::EngineTest {
protected:
    testsupport::LoopbackServer server;
    testsupport::TempDir dir;
    // The client is a subsystem of the fixture's engine, so its answers are handed out while
    // Frames steps that engine; the fixture keeps only a reference.
    HttpClient& http = engine.AddSubsystem<HttpClient>(engine);

    // The routes are set before Start because handlers run on the server's threads once it
    // listens. A derived fixture must add its own routes to this server before it calls this.
    void SetUp() override {
        server.Reply("GET", "/ok", 200, "hello");
        // The number in the path becomes both the status and part of the body, so "/status/404"
        // answers 404 with "answer 404".
        server.Get(R"(/status/(\d+))", [](const httplib::Request& req, httplib::Response& res) {
            res.status = std::stoi(req.matches[1]);
            res.set_content("answer " + std::string(req.matches[1]), "text/plain");
        });
        auto echo = [](const httplib::Request& req, httplib::Response& res) {
            res.set_content(req.body, "application/octet-stream");
        };
        server.Post("/echo", echo);
        server.Get("/echo", echo);
        // The handler blocks its server thread until Release, which gives tests a request that
        // stays out as long as they need; holding() counts those waiting.
        server.Get("/hold", [this](const httplib::Request&, httplib::Response& res) {
            server.WaitForRelease();
            res.set_content("late", "text/plain");
        });
        server.Get("/redirect",
                   [](const httplib::Request&, httplib::Response& res) { res.set_redirect("/ok"); });
        // Points back at itself, so only the client's limit on redirects can end the request.
        server.Get("/loop",
                   [](const httplib::Request&, httplib::Response& res) { res.set_redirect("/loop"); });
        server.Get("/to-file", [](const httplib::Request&, httplib::Response& res) {
            res.set_redirect("file:///etc/passwd");
        });
        server.Get("/file", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(Pattern(kFileSize), "application/octet-stream");
        });
        // Sends half, then holds the rest until released.
        server.Get("/half", [this](const httplib::Request&, httplib::Response& res) {
            // httplib calls the provider again with the offset reached until the announced length
            // is sent. The first call writes bytes 0 to 149999; the second, at offset 150000,
            // waits for the release and then writes the remaining 150000.
            res.set_content_provider(kFileSize, "application/octet-stream",
                                     [this](size_t offset, size_t, httplib::DataSink& sink) {
                                         const std::string all = Pattern(kFileSize);
                                         if (offset == 0) return sink.write(all.data(), kFileSize / 2);
                                         if (!server.WaitForRelease()) return false;
                                         return sink.write(all.data() + offset, kFileSize - offset);
                                     });
        });
        // Promises more than it sends, then drops the connection.
        server.Get("/truncated", [](const httplib::Request&, httplib::Response& res) {
            // The header announces 300000 bytes, but the second call returns false after 150000,
            // so the client sees the body end early under a status of 200.
            res.set_content_provider(kFileSize, "application/octet-stream",
                                     [](size_t offset, size_t, httplib::DataSink& sink) {
                                         if (offset > 0) return false;
                                         const std::string part = Pattern(kFileSize / 2);
                                         return sink.write(part.data(), part.size());
                                     });
        });
        ASSERT_TRUE(server.Start());
    }
    void TearDown() override {
        // A handler may still be blocked waiting for the release, for example after a time-out or
        // a failed check, so it is let go before the server is stopped.
        server.Release();
        server.Stop();
    }

    // Steps frames, waiting on the sockets in between (never sleeping), until the condition holds.
    bool Pump(const std::function<bool()>& until, int maxFrames = 3000) {
        // The condition is tested before each frame, so one that already holds costs no frame. It
        // is evaluated again for the return value, which counts a success on the very last frame,
        // so it must be free of side effects.
        for (int i = 0; i < maxFrames && !until(); ++i) {
            http.WaitForActivity(10);
            Frames(1);
        }
        return until();
    }
    // Returns at once for an operation that is already done, so several can be finished in a row
    // while they all progress in the same frames.
    bool Finish(const std::shared_ptr<HttpOperation>& op) {
        return Pump([&] { return op->isDone(); });
    }
};

TEST_F(Http, StatusesOfFourHundredAndMoreAreFailuresWithStatusAndBody) {
    // 399 and 400 stand on either side of the limit: the first still succeeds, the second fails
    // but keeps its status and body for the caller.
    struct Case {
        std::string path;
        bool ok;
        int status;
        std::string body;
    } cases[] = {
        {"/ok", true, 200, "hello"},
        {"/status/201", true, 201, "answer 201"},
        {"/status/399", true, 399, "answer 399"},
        {"/status/400", false, 400, "answer 400"},
        {"/status/404", false, 404, "answer 404"},
        {"/status/503", false, 503, "answer 503"},
    };
    for (const Case& c : cases) {
        auto op = http.Get(server.Url(c.path));
        ASSERT_TRUE(Finish(op)) << c.path;
        EXPECT_EQ(op->succeeded(), c.ok) << c.path;
        EXPECT_EQ(op->status(), c.status) << c.path;
        EXPECT_EQ(op->body(), c.body) << c.path;
        if (!c.ok) {
            EXPECT_NE(op->error().find(std::to_string(c.status)), std::string::npos) << op->error();
        }
    }
}

TEST_F(Http, CompletionIsDeliveredOnALaterFrameThanTheSend) {
    // The frame of sending and the frame of the callback; -1 means the callback has not run yet.
    struct Sent {
        std::shared_ptr<HttpOperation> op;
        int64_t sentIn;
        int64_t deliveredIn = -1;
    };
    std::vector<Sent> sent;
    sent.reserve(3);
    // The entry is added before the request is made, so the callback has a place to write even if
    // it were called too early. It finds the entry by index, which stays right however the vector
    // grows.
    auto send = [&](const std::string& url) {
        const size_t i = sent.size();
        sent.push_back({nullptr, engine.time().frameCount()});
        sent[i].op = http.Get(
            url, {}, [&, i](const HttpOperation&) { sent[i].deliveredIn = engine.time().frameCount(); });
        EXPECT_FALSE(sent[i].op->isDone()) << "nothing comes back inside Send";
    };
    Frames(1);
    send(server.Url("/ok"));
    send("ftp://127.0.0.1/x");  // refused before it starts
    // From the input phase, ahead of the client's own poll in that frame.
    engine.AddPhaseHandler(
        engine::Phase::Input,
        [&] {
            // The handler runs in every frame; the size check makes it send just once, since the
            // send itself raises the size to 3.
            if (sent.size() == 2) send("ftp://127.0.0.1/y");
        },
        engine::PhaseOrder::kDefault - 1);
    // The size is part of the condition because the first two could both be delivered before the
    // third is sent, and the check would then pass without it.
    ASSERT_TRUE(Pump([&] {
        return sent.size() == 3 &&
               std::all_of(sent.begin(), sent.end(), [](const Sent& s) { return s.deliveredIn >= 0; });
    }));
    // This is strict for the request sent from the input phase: the client polls later in that
    // same frame, and must hold the refusal back until the next one.
    for (const Sent& s : sent)
        EXPECT_GT(s.deliveredIn, s.sentIn) << s.op->url();
    EXPECT_TRUE(sent[0].op->succeeded());
    EXPECT_FALSE(sent[1].op->succeeded());
    EXPECT_NE(sent[1].op->error().find("http and https"), std::string::npos) << sent[1].op->error();
    EXPECT_EQ(sent[1].op->status(), 0);
}

// A loop that waits for the answers before each frame gets each one on the frame after its send,
// however long the peer takes; the wait itself calls nothing back.
TEST_F(Http, WaitingForTheAnswersHandsThemOutOnTheNextFrameAndOnlyThere) {
    Frames(1);
    const int64_t sentIn = engine.time().frameCount();
    std::vector<int64_t> deliveredIn;
    auto note = [&](const HttpOperation&) { deliveredIn.push_back(engine.time().frameCount()); };
    auto quick = http.Get(server.Url("/ok"), {}, note);
    auto held = http.Get(server.Url("/hold"), {}, note);
    // The short wait runs out because one request is held, and that is reported as false even
    // though the other may have its answer.
    EXPECT_FALSE(http.WaitForAnswers(200)) << "the held request is still out";
    server.Release();
    EXPECT_TRUE(http.WaitForAnswers(10000));
    // The answers are in, yet the operations are not done: their state changes in a frame, not in
    // the wait.
    EXPECT_FALSE(quick->isDone());
    EXPECT_FALSE(held->isDone());
    EXPECT_EQ(deliveredIn, std::vector<int64_t>{});
    Frames(1);
    // No frame was stepped between sending and here, so both arrive in the first one after the
    // send, although one was held for a while.
    EXPECT_EQ(deliveredIn, (std::vector<int64_t>{sentIn + 1, sentIn + 1}));
    EXPECT_EQ(held->body(), "late");
    EXPECT_TRUE(http.WaitForAnswers(0)) << "nothing is under way";
}

// What a peer holds on purpose is left out, as many as it says it holds as the wait goes on: the wait
// ends once the rest are in, and again once the held one is let go.
TEST_F(Http, WaitingForTheAnswersLeavesOutWhatThePeerKeepsBack) {
    Frames(1);
    const int64_t sentIn = engine.time().frameCount();
    std::vector<std::string> delivered;
    // Records the body and the number of frames since sending, so "late@2" is the held answer
    // delivered two frames after its request.
    auto note = [&](const HttpOperation& op) {
        delivered.push_back(op.body() + "@" + std::to_string(engine.time().frameCount() - sentIn));
    };
    auto held = http.Get(server.Url("/hold"), {}, note);
    auto quick = http.Get(server.Url("/ok"), {}, note);
    // This is a function and not a number because the count changes during the wait: it is 0 until
    // the request reaches its handler, and 1 from then on.
    const auto keptBack = [&] { return static_cast<size_t>(server.holding()); };
    // With two requests out, the wait may end when just as many remain as are held. If "/ok" is
    // answered before "/hold" reaches its handler, one is out and none is held, so the wait goes
    // on.
    EXPECT_TRUE(http.WaitForAnswers(10000, keptBack));
    EXPECT_EQ(server.holding(), 1) << "the held one reached its handler before the wait ended";
    Frames(1);
    EXPECT_EQ(delivered, std::vector<std::string>{"hello@1"});
    server.Release();
    // The released request no longer counts as held, so this wait lasts until its answer is in.
    EXPECT_TRUE(http.WaitForAnswers(10000, keptBack));
    Frames(1);
    EXPECT_EQ(delivered, (std::vector<std::string>{"hello@1", "late@2"}));
}

// Waits on an operation in a coroutine. op has to be set before Fetch is started, and resumed
// tells that the wait ended, whatever the outcome was.
struct Waiter : engine::Component {
    std::shared_ptr<HttpOperation> op;
    int status = -1;
    bool resumed = false;
    engine::Coroutine Fetch() {
        co_await op;
        resumed = true;
        status = op->status();
    }
};

TEST_F(Http, ACoroutineWaitsForTheRequest) {
    auto* waiter = engine.CreateNode("waiter")->AddComponent<Waiter>();
    waiter->op = http.Get(server.Url("/status/404"));
    waiter->StartCoroutine(waiter->Fetch());
    // A failed request ends the wait as well, and the coroutine then reads the status from the
    // operation itself.
    ASSERT_TRUE(Pump([&] { return waiter->resumed; }));
    EXPECT_EQ(waiter->status, 404);
}

// The loopback server's parser drops empty headers and sorts the rest, so the exact head of a request
// is read off a bare socket: one connection, answered 200 and closed.
class RawCapture {
public:
    RawCapture() {
        listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof addr;
        // The port in addr is 0, so the system picks a free one and getsockname reads back which.
        // If a step fails, port_ stays 0.
        if (::bind(listener_, reinterpret_cast<sockaddr*>(&addr), len) == 0 && ::listen(listener_, 1) == 0 &&
            ::getsockname(listener_, reinterpret_cast<sockaddr*>(&addr), &len) == 0)
            port_ = ntohs(addr.sin_port);
        // The thread starts last, when the socket is listening and port_ is set. A client that
        // connects before accept runs waits in the backlog.
        thread_ = std::thread([this] { Serve(); });
    }
    ~RawCapture() {
        ::shutdown(listener_, SHUT_RDWR);  // wakes a pending accept
        // The thread has to end before the socket is closed, or it could go on using a descriptor
        // number that has been given to something else.
        if (thread_.joinable()) thread_.join();
        ::close(listener_);
    }
    std::string Url(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(port_) + path;
    }
    // The request head's lines after the request line; valid once the client has its answer.
    std::vector<std::string> HeaderLines() const {
        std::vector<std::string> lines;
        // start is at the line break before a line and end at the one after it. For "GET /
        // HTTP/1.1\r\nA: 1\r\n" they are 14 and 20, giving the four characters from 16, "A: 1";
        // then start is 20, and 22 is the size, so the loop ends.
        size_t start = head_.find("\r\n");
        while (start != std::string::npos && start + 2 < head_.size()) {
            size_t end = head_.find("\r\n", start + 2);
            if (end == std::string::npos || end == start + 2) break;
            lines.push_back(head_.substr(start + 2, end - start - 2));
            start = end;
        }
        return lines;
    }
    size_t bodySize() const { return bodySize_; }

private:
    // Handles one connection: it reads the whole request, notes its head and body size, answers
    // and closes. Both results are stored before the reply goes out, which is what lets the test
    // thread read them after the answer.
    void Serve() {
        int c = ::accept(listener_, nullptr, nullptr);
        if (c < 0) return;
        std::string data;
        char buffer[65536];
        size_t headEnd = std::string::npos, need = 0;
        while (true) {
            // The head may arrive over several reads, so its end is searched for until found and
            // then left alone; the length is therefore read once.
            if (headEnd == std::string::npos && (headEnd = data.find("\r\n\r\n")) != std::string::npos) {
                // The 2 keeps the line break that ends the last header, so each header line in
                // head_ ends in one, as HeaderLines expects.
                head_ = data.substr(0, headEnd + 2);
                size_t at = head_.find("\r\nContent-Length: ");
                // 18 is the length of the text searched for, line break included. Without that
                // header need stays 0 and the request is complete at the end of its head.
                need = at == std::string::npos ? 0 : std::stoul(head_.substr(at + 18));
            }
            // The 4 is the blank line's "\r\n\r\n". The body is read to its end before the answer,
            // since closing a socket with unread data can reset the connection and lose the reply.
            if (headEnd != std::string::npos && data.size() >= headEnd + 4 + need) break;
            ssize_t n = ::recv(c, buffer, sizeof buffer, 0);
            if (n <= 0) break;
            data.append(buffer, static_cast<size_t>(n));
        }
        // Counts what really arrived after the head, not what Content-Length announced, so a body
        // cut short shows up as smaller.
        bodySize_ = headEnd == std::string::npos ? 0 : data.size() - headEnd - 4;
        // The reply is sent without the literal's closing NUL, hence the size less 1, and
        // MSG_NOSIGNAL keeps a client that has gone from raising SIGPIPE.
        const char reply[] = "HTTP/1.1 200 OK\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
        (void)!::send(c, reply, sizeof reply - 1, MSG_NOSIGNAL);
        ::close(c);
    }

    int listener_ = -1;
    int port_ = 0;
    std::thread thread_;
    std::string head_;
    size_t bodySize_ = 0;
};

TEST_F(Http, HeadersGoOutExactlyAsGivenAndInOrder) {
    // Over 1 MiB, where a client would otherwise ask "Expect: 100-continue".
    const std::string body = Pattern(2 * 1024 * 1024);
    // The order is neither alphabetical nor usual, so any sorting shows. The empty value must
    // still go out, as "X-Empty:".
    engine::HttpHeaders given = {
        {"bundleId", "com.example.moto"}, {"version", "v5.0.2"}, {"token", "SECRET-TOKEN"}, {"X-Empty", ""}};
    RawCapture raw;
    engine::LogCapture log;
    auto op = http.Post(raw.Url("/api/sdk/v5/adList"), body, given);
    ASSERT_TRUE(Finish(op));
    ASSERT_TRUE(op->succeeded()) << op->error();
    std::vector<std::string> sent;
    for (const std::string& line : raw.HeaderLines())
        if (line.rfind("Host: ", 0) != 0 && line.rfind("Content-Length: ", 0) != 0) sent.push_back(line);
    EXPECT_EQ(sent, (std::vector<std::string>{"bundleId: com.example.moto", "version: v5.0.2",
                                              "token: SECRET-TOKEN", "X-Empty:"}))
        << "nothing added (no Accept, Expect or Content-Type), nothing reordered";
    // The four given headers plus Host and Content-Length, which the filter above leaves out, make
    // 6; a second copy of either would show here.
    EXPECT_EQ(raw.HeaderLines().size(), given.size() + 2);
    EXPECT_EQ(raw.bodySize(), body.size());
    // Header values can be secrets, so none may appear in any log line.
    for (const auto& r : log.records())
        EXPECT_EQ(r.message.find("SECRET"), std::string::npos) << r.message;
}

TEST_F(Http, BodiesArriveByteForByte) {
    // The length of 28 keeps the leading NUL and covers the bytes up to the line break. The mix of
    // NUL, 0xff and "\r\n" would show any handling of the body as text.
    const std::string bytes = std::string("\x00\x01\xff{\"appKey\":\"SECRET-KEY\"}\r\n", 28) + Pattern(5000);
    engine::LogCapture log;
    auto post = http.Post(server.Url("/echo"), bytes);
    auto json =
        http.Send(HttpRequest::PostJson(server.Url("/echo"), nlohmann::json{{"site", "Moregame_home"}},
                                        {{"Content-Type", "application/json"}}));
    // The body is set after the request is built, since Get takes only the address and the
    // headers. It is 11 bytes long, which the Content-Length check below relies on.
    HttpRequest getWithBody = HttpRequest::Get(server.Url("/echo"), {{"Content-Type", "application/json"}});
    getWithBody.body = R"({"app":"1"})";
    auto get = http.Send(getWithBody);
    ASSERT_TRUE(Finish(post) && Finish(json) && Finish(get));
    EXPECT_EQ(post->body(), bytes);
    EXPECT_EQ(json->body(), R"({"site":"Moregame_home"})");
    // Without this flag the loop would pass if no GET had been recorded at all.
    bool sawGet = false;
    for (const auto& r : server.requests()) {
        if (r.method != "GET") continue;
        sawGet = true;
        EXPECT_EQ(r.Header("Content-Length"), "11") << "a GET may carry a body";
        EXPECT_EQ(r.Header("Content-Type"), "application/json");
    }
    EXPECT_TRUE(sawGet);
    for (const auto& r : log.records()) {
        EXPECT_EQ(r.message.find("SECRET"), std::string::npos) << r.message;
        EXPECT_EQ(r.message.find("Moregame_home"), std::string::npos) << r.message;
    }
}

TEST_F(Http, ARequestThatGetsNoAnswerTimesOut) {
    HttpRequest request = HttpRequest::Get(server.Url("/hold"));
    // The server holds this request until TearDown, so only the client's own limit can end it.
    request.timeoutSeconds = 0.2;
    auto op = http.Send(request);
    ASSERT_TRUE(Finish(op));
    EXPECT_FALSE(op->succeeded());
    EXPECT_EQ(op->status(), 0);
    // The first letter is left off so that both "Timed out" and "timed out" match.
    EXPECT_NE(op->error().find("imed out"), std::string::npos) << op->error();
    EXPECT_GT(HttpRequest().timeoutSeconds, 0) << "every request has a time-out by default";
    EXPECT_GT(HttpRequest().connectTimeoutSeconds, 0);
}

TEST_F(Http, RedirectsAreFollowedWithinBoundsAndOnlyToHttp) {
    auto followed = http.Get(server.Url("/redirect"));
    auto loop = http.Get(server.Url("/loop"));
    auto toFile = http.Get(server.Url("/to-file"));
    HttpRequest none = HttpRequest::Get(server.Url("/redirect"));
    // A limit of 0 refuses the very first redirect, although the same address succeeds under the
    // default limit.
    none.maxRedirects = 0;
    auto refusedByLimit = http.Send(none);
    ASSERT_TRUE(Finish(followed) && Finish(loop) && Finish(toFile) && Finish(refusedByLimit));
    EXPECT_TRUE(followed->succeeded());
    EXPECT_EQ(followed->body(), "hello");
    EXPECT_FALSE(loop->succeeded());
    EXPECT_NE(loop->error().find("edirect"), std::string::npos) << loop->error();
    EXPECT_FALSE(toFile->succeeded()) << "file:// is not followed";
    EXPECT_FALSE(refusedByLimit->succeeded());
}

// Two origins: the fixture's server and `other`, on another port. Hops answer with a body of their own,
// which must never reach the caller, and point at "/landing" on either server; a landing echoes
// the method and body it got.
class HttpRedirect : public Http {
protected:
    testsupport::LoopbackServer other;
    // Sent with each request of the origin test; Content-Type is included because it is also the
    // caller's and has to stay at home like the tokens.
    const engine::HttpHeaders secrets = {
        {"token", "SECRET-TOKEN"}, {"apiKey", "SECRET-KEY"}, {"Content-Type", "application/json"}};

    // The other server is set up and started first. The base SetUp comes last because it starts
    // server, whose extra routes have to be in place by then.
    void SetUp() override {
        auto landing = [](const httplib::Request& req, httplib::Response& res) {
            res.set_content(req.method + " " + req.body, "text/plain");
        };
        other.Get("/landing", landing);
        other.Post("/landing", landing);
        other.Get("/back", [this](const httplib::Request&, httplib::Response& res) {
            res.set_content("moved", "text/plain");
            res.set_redirect(server.Url("/landing"), 302);
        });
        other.Get("/file", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(Pattern(kFileSize), "application/octet-stream");
        });
        ASSERT_TRUE(other.Start());
        // The path gives the status and the destination: "/hop/307/other" answers 307 and points
        // at the other server's landing. "same" uses a relative address, so that form is followed
        // too.
        auto hop = [this](const httplib::Request& req, httplib::Response& res) {
            const std::string to = req.matches[2];
            res.set_content("moved", "text/plain");
            res.set_redirect(to == "same"   ? "/landing"
                             : to == "file" ? other.Url("/file")
                             : to == "back" ? other.Url("/back")
                                            : other.Url("/landing"),
                             std::stoi(req.matches[1]));
        };
        server.Get(R"(/hop/(\d+)/(\w+))", hop);
        server.Post(R"(/hop/(\d+)/(\w+))", hop);
        server.Get("/landing", landing);
        server.Post("/landing", landing);
        Http::SetUp();
    }
    void TearDown() override {
        // The base goes first: it releases and stops the server that hands out redirects, and then
        // the other one stops.
        Http::TearDown();
        other.Stop();
    }
};

TEST_F(HttpRedirect, TheCallersHeadersGoOnlyToTheOriginTheyWereGivenFor) {
    // The expected answer is the method and body as the landing saw them, so "GET " with its
    // trailing space means a GET without a body.
    struct Case {
        const char* path;
        bool post;
        const char* answer;
    } cases[] = {
        {"/hop/302/same", false, "GET "},          // same origin: headers kept
        {"/hop/302/other", false, "GET "},         // another port is another origin
        {"/hop/307/other", true, "POST payload"},  // the body may follow, the headers may not
        {"/hop/302/back", false, "GET "},          // back home through the other origin
    };
    for (const Case& c : cases) {
        auto op = c.post ? http.Post(server.Url(c.path), "payload", secrets)
                         : http.Get(server.Url(c.path), secrets);
        ASSERT_TRUE(Finish(op)) << c.path;
        ASSERT_TRUE(op->succeeded()) << c.path << ": " << op->error();
        EXPECT_EQ(op->body(), c.answer) << c.path;
    }
    size_t home = 0;
    // The landing reached through the other origin must have the headers too: they are withheld
    // from the foreign hop but not lost for the rest of the chain.
    for (const auto& r : server.requests()) {
        ++home;
        EXPECT_EQ(r.Header("token"), "SECRET-TOKEN") << r.path;
        EXPECT_EQ(r.Header("apiKey"), "SECRET-KEY") << r.path;
        EXPECT_EQ(r.Header("Content-Type"), "application/json") << r.path;
    }
    // Home sees the four first hops, the landing of "same" and the landing of "back". The other
    // server sees two landings and the "/back" hop, which makes 3.
    EXPECT_EQ(home, 6u) << "four first hops and two landings at home";
    ASSERT_EQ(other.requests().size(), 3u);
    for (const auto& r : other.requests()) {
        for (const char* name : {"token", "apiKey", "Content-Type", "Accept", "Expect"})
            EXPECT_FALSE(r.HasHeader(name)) << r.path << " got " << name;
    }
    // The cases run one after another, so index 1 is the POST of the 307 row. Its body crossed to
    // the other origin while its headers did not.
    EXPECT_EQ(other.requests()[1].body, "payload");
}

TEST_F(HttpRedirect, AFollowedRedirectChangesTheMethodAsBrowsersDo) {
    struct Case {
        const char* method;
        int status;
        const char* arrives;  // method at the landing; a GET or POST keeping its body says so
        bool bodyKept;
    } cases[] = {
        {"POST", 301, "GET", false}, {"POST", 302, "GET", false}, {"POST", 303, "GET", false},
        {"POST", 307, "POST", true}, {"POST", 308, "POST", true}, {"GET", 303, "GET", false},
        {"GET", 302, "GET", true},   {"GET", 307, "GET", true},
    };
    for (const Case& c : cases) {
        // Built as a POST to get the body in, then given the row's method, so the GET rows start
        // with a payload as well.
        HttpRequest request =
            HttpRequest::Post(server.Url("/hop/" + std::to_string(c.status) + "/same"), "payload");
        request.method = c.method;
        const size_t before = server.requests().size();
        auto op = http.Send(request);
        ASSERT_TRUE(Finish(op)) << c.method << " " << c.status;
        ASSERT_TRUE(op->succeeded()) << c.method << " " << c.status << ": " << op->error();
        const auto requests = server.requests();
        // Exactly two more requests, the hop and its landing, so the last one recorded is the
        // landing.
        ASSERT_EQ(requests.size(), before + 2) << c.method << " " << c.status;
        const auto& landed = requests.back();
        EXPECT_EQ(landed.method, c.arrives) << c.method << " " << c.status;
        // "payload" is 7 bytes long; an empty value means that no length was sent. For a GET this
        // is the only sign of whether the body was kept.
        EXPECT_EQ(landed.Header("Content-Length"), c.bodyKept ? "7" : "") << c.method << " " << c.status;
        if (landed.method == "POST") {
            EXPECT_EQ(landed.body, "payload") << c.status;
        }
    }
}

TEST_F(HttpRedirect, ARedirectsOwnBodyNeverReachesTheCaller) {
    // One download lands on the other server's file and one on the short landing text, so a
    // leftover of the hop's "moved" would show in either file.
    const fs::path elsewhere = dir / "elsewhere.bin", home = dir / "home.bin";
    auto fromElsewhere = http.Send(HttpRequest::Download(server.Url("/hop/302/file"), elsewhere));
    auto fromHome = http.Send(HttpRequest::Download(server.Url("/hop/301/same"), home));
    auto answer = http.Get(server.Url("/hop/303/same"));
    HttpRequest bounded = HttpRequest::Get(server.Url("/hop/302/same"));
    bounded.maxRedirects = 0;
    auto refused = http.Send(bounded);
    ASSERT_TRUE(Finish(fromElsewhere) && Finish(fromHome) && Finish(answer) && Finish(refused));
    ASSERT_TRUE(fromElsewhere->succeeded()) << fromElsewhere->error();
    EXPECT_EQ(engine::Files::ReadAll(elsewhere), Pattern(kFileSize));
    // The 5 bytes of "moved" must not be counted, or this would be 300005 and the progress would
    // be off.
    EXPECT_EQ(fromElsewhere->bytesReceived(), static_cast<int64_t>(kFileSize));
    EXPECT_EQ(fromElsewhere->progress(), 1.f);
    ASSERT_TRUE(fromHome->succeeded()) << fromHome->error();
    EXPECT_EQ(engine::Files::ReadAll(home), "GET ");
    EXPECT_FALSE(HasPartialFile(dir.path()));
    EXPECT_EQ(answer->body(), "GET ");
    EXPECT_EQ(answer->status(), 200);
    EXPECT_FALSE(refused->succeeded());
    EXPECT_NE(refused->error().find("edirect"), std::string::npos) << refused->error();
    // A redirect that may not be followed still reports its status, but its text is withheld.
    EXPECT_EQ(refused->status(), 302);
    EXPECT_EQ(refused->body(), "") << "the redirect's own text is no answer";
}

TEST_F(Http, TransportAndRefusedRequestsFailWithTheirReason) {
    testsupport::LoopbackServer gone;
    ASSERT_TRUE(gone.Start());
    // The address is taken while the server runs and used after it has stopped, which gives a port
    // where nothing listens.
    const std::string closedPort = gone.Url("/ok");
    gone.Stop();
    // Each reason is a part of the error text that tells this failure from the others; "onnect"
    // leaves its first letter open.
    struct Case {
        HttpRequest request;
        const char* reason;
    } cases[] = {
        {HttpRequest::Get(closedPort), "onnect"},
        {HttpRequest::Get(server.Url("/ok"), {{"Bad Name", "x"}}), "not a valid name"},
        {HttpRequest::Get(server.Url("/ok"), {{"X-Split", "a\r\nInjected: 1"}}), "line break"},
        {[&] {
             HttpRequest r = HttpRequest::Get(server.Url("/ok"));
             r.method = "PUT";
             return r;
         }(),
         "not GET or POST"},
        {HttpRequest::Get(""), "no address"},
        {HttpRequest::Download(server.Url("/file"), dir / "plain" / "x.bin"), "no folder"},
    };
    // This file takes the place of the folder the last row wants to download into. It has to exist
    // before that request is sent; building the table above touches no disk.
    ASSERT_TRUE(engine::Files::WriteAll(dir / "plain", "a file in the way"));
    const size_t before = server.requests().size();
    for (Case& c : cases) {
        engine::LogCapture log;
        auto op = http.Send(c.request);
        ASSERT_TRUE(Finish(op));
        EXPECT_FALSE(op->succeeded());
        // No answer was received in any of these, so the status stays 0 and cannot be mistaken for
        // one from a server.
        EXPECT_EQ(op->status(), 0);
        EXPECT_NE(op->error().find(c.reason), std::string::npos) << op->error();
        EXPECT_GE(log.Count(LogLevel::Info), 1u);
    }
    EXPECT_EQ(server.requests().size(), before) << "refused requests never reach the server";
}

TEST_F(Http, TlsPeersAreVerified) {
    testsupport::LoopbackServer tls(testsupport::LoopbackServer::Mode::Tls);
    tls.Reply("GET", "/ok", 200, "hello");
    ASSERT_TRUE(tls.Start());
    auto op = http.Get(tls.Url("/ok"));
    ASSERT_TRUE(Finish(op));
    EXPECT_FALSE(op->succeeded()) << "a self-signed certificate is refused";
    EXPECT_EQ(op->status(), 0);
    // The connection ends during the TLS handshake, so nothing of the request, headers included,
    // has been sent to the unverified peer.
    EXPECT_TRUE(tls.requests().empty());
}

TEST_F(Http, ADownloadAppearsOnlyWhenComplete) {
    const fs::path target = dir / "MoreGame" / "video.mp4";
    ASSERT_TRUE(engine::Files::CreateFolder(target.parent_path()));
    // An old file at the target lets the test see both that it stays during the download and that
    // it is replaced at the end.
    ASSERT_TRUE(engine::Files::WriteAll(target, "previous"));
    std::vector<float> progress;
    auto op = http.Send(HttpRequest::Download(server.Url("/half"), target));
    // Both conditions are needed: bytes received show that the partial file is in use, and one
    // held handler shows that the server has written its half and is waiting.
    ASSERT_TRUE(Pump([&] { return op->bytesReceived() > 0 && server.holding() == 1; }));
    EXPECT_EQ(engine::Files::ReadAll(target), "previous") << "half a file never replaces the old one";
    EXPECT_TRUE(HasPartialFile(target.parent_path()));
    // The full size is known from the announced length although only half has come, which is why
    // the progress lies strictly between 0 and 1.
    EXPECT_EQ(op->bytesExpected(), static_cast<int64_t>(kFileSize));
    EXPECT_GT(op->progress(), 0.f);
    EXPECT_LT(op->progress(), 1.f);
    server.Release();
    ASSERT_TRUE(Finish(op));
    ASSERT_TRUE(op->succeeded()) << op->error();
    EXPECT_EQ(engine::Files::ReadAll(target), Pattern(kFileSize));
    EXPECT_EQ(op->progress(), 1.f);
    EXPECT_EQ(op->bytesReceived(), static_cast<int64_t>(kFileSize));
    EXPECT_TRUE(op->body().empty()) << "the bytes went to the file";
    EXPECT_FALSE(HasPartialFile(target.parent_path()));
}

TEST_F(Http, AFailedDownloadLeavesNothingAndKeepsTheOldFile) {
    // Two ways to fail: a body that ends early under a good status, and a complete answer whose
    // status is a failure.
    struct Case {
        const char* path;
        int status;
    } cases[] = {{"/truncated", 200}, {"/status/404", 404}};
    for (const Case& c : cases) {
        const fs::path target = dir / "new" / "package.apk";
        // One download goes to a name that does not exist and the other over an existing file;
        // neither may leave a trace.
        auto fresh = http.Send(HttpRequest::Download(server.Url(c.path), target));
        ASSERT_TRUE(engine::Files::WriteAll(dir / "kept.bin", "previous"));
        auto over = http.Send(HttpRequest::Download(server.Url(c.path), dir / "kept.bin"));
        ASSERT_TRUE(Finish(fresh) && Finish(over)) << c.path;
        EXPECT_FALSE(fresh->succeeded()) << c.path;
        EXPECT_EQ(fresh->status(), c.status) << c.path;
        EXPECT_FALSE(engine::Files::Exists(target)) << c.path;
        EXPECT_EQ(engine::Files::ReadAll(dir / "kept.bin"), "previous") << c.path;
        // HasPartialFile does not look into subfolders, so the folder of each target is asked
        // about.
        EXPECT_FALSE(HasPartialFile(dir.path()) || HasPartialFile(dir / "new")) << c.path;
        if (c.status == 404) {
            // The text of a failed answer goes to body() and not to the target, so a download's
            // caller can still read why it was refused.
            EXPECT_EQ(fresh->body(), "answer 404") << "the server's answer is kept for the caller";
        }
    }
}

TEST_F(Http, CancelStopsAtOnceCallsNothingBackAndRemovesThePartialFile) {
    int calls = 0;
    auto count = [&](const HttpOperation&) { ++calls; };
    auto* waiter = engine.CreateNode("waiter")->AddComponent<Waiter>();
    waiter->op = http.Get(server.Url("/hold"), {}, count);
    waiter->StartCoroutine(waiter->Fetch());
    const fs::path target = dir / "video.mp4";
    auto download = http.Send(HttpRequest::Download(server.Url("/half"), target), count);
    // Two held handlers mean that both requests have reached the server, and received bytes mean
    // that there is a partial file to remove.
    ASSERT_TRUE(Pump([&] { return server.holding() == 2 && download->bytesReceived() > 0; }));
    ASSERT_TRUE(HasPartialFile(dir.path()));

    http.Cancel(waiter->op);
    http.Cancel(download);
    // No frame has been stepped since Cancel, so the operation is done, the partial file is gone
    // and the pending count is 0 by the time the call returns.
    EXPECT_TRUE(waiter->op->isDone());
    EXPECT_TRUE(waiter->op->cancelled());
    EXPECT_FALSE(waiter->op->succeeded());
    EXPECT_FALSE(HasPartialFile(dir.path()));
    EXPECT_FALSE(engine::Files::Exists(target));
    EXPECT_EQ(http.pendingCount(), 0u);
    // The server may now send its late answers, and the frames give them time to do harm: no
    // callback may run and no file may appear for a cancelled request.
    server.Release();
    Frames(5);
    // The coroutine resumes in a frame, unlike the callbacks, which are never run for a cancelled
    // request.
    EXPECT_TRUE(waiter->resumed) << "a coroutine waiting on it moves on";
    EXPECT_EQ(calls, 0);
    http.Cancel(download);  // twice is harmless
}

TEST_F(Http, ShuttingTheClientDownCancelsWhatIsUnderWay) {
    int calls = 0;
    // Declared outside the block so that the operation can be looked at after the engine and its
    // client are gone.
    std::shared_ptr<HttpOperation> op;
    {
        engine::Engine other;
        HttpClient& client = other.AddSubsystem<HttpClient>(other);
        op = client.Get(server.Url("/hold"), {}, [&](const HttpOperation&) { ++calls; });
        // A step lets the request get under way before the block ends and destroys the engine.
        other.Step(testsupport::kFrame);
    }
    // The server never released the request, so the cancelling came from the client being
    // destroyed, and it ran no callback.
    EXPECT_TRUE(op->cancelled());
    EXPECT_EQ(calls, 0);
}

}  // namespace
