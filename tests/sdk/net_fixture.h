#pragma once
// An engine with its HTTP client, the SDK's web layer on it, and the loopback game API; every
// outcome of a request is recorded with the number of times each callback ran.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/core/log.h"
#include "engine/core/process_reset.h"
#include "engine/services/http_client.h"
#include "sdk/zp_debug.h"
#include "sdk/zp_net.h"
#include "support/await_answers.h"
#include "support/engine_fixture.h"
#include "support/game_api_server.h"
#include "support/loopback_server.h"

namespace sdktest {

template <class T>
struct Outcome {
    int successes = 0;
    int failures = 0;
    std::optional<T> data;
    int64_t code = 0;
    std::string message;

    int calls() const { return successes + failures; }
    Quillarbor::ZPNet::SuccessCallback<T> OnSuccess() {
        return [this](const std::optional<T>& d) {
            ++successes;
            data = d;
        };
    }
    Quillarbor::ZPNet::FailedCallback OnFailed() {
        return [this](int64_t c, const std::string& m) {
            ++failures;
            code = c;
            message = m;
        };
    }
};

struct CloudOutcome {
    int calls = 0;
    bool ok = false;
    std::optional<nlohmann::json> value;
    Quillarbor::ZPNet::CloudCallback Callback() {
        return [this](bool o, const std::optional<nlohmann::json>& v) {
            ++calls;
            ok = o;
            value = v;
        };
    }
};

class NetTest : public testsupport::EngineTest {
protected:
    testsupport::GameApiServer server;
    engine::HttpClient& http = engine.AddSubsystem<engine::HttpClient>(engine);
    Quillarbor::ZPNet* net = nullptr;

    void SetUp() override {
        engine::ResetProcess();
        Quillarbor::ZPDebug::SetDebug(Quillarbor::LogLevel::VERBOSE);
        ASSERT_TRUE(server.Start());
        net = Quillarbor::ZPNet::Instance();
        ASSERT_NE(net, nullptr);
    }
    void TearDown() override {
        server.Stop();
        engine::ResetProcess();
    }

    // Steps frames, waiting on the sockets in between (never sleeping), until the condition holds;
    // then a few frames more, so that a second call would be seen.
    bool Pump(const std::function<bool()>& until, int maxFrames = 3000) {
        for (int i = 0; i < maxFrames && !until(); ++i) {
            testsupport::AwaitAnswers(http, [this] { return static_cast<size_t>(server.holding()); });
            Frames(1);
        }
        Frames(3);
        return until();
    }

    // An address on which nothing listens: the port is bound but never listened on, so no other test
    // can take it meanwhile and every connection is refused.
    std::string NoServer(const std::string& path) {
        if (closedFd_ < 0) {
            closedFd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
            sockaddr_in addr{};
            addr.sin_family = AF_INET;
            addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            socklen_t len = sizeof(addr);
            if (closedFd_ < 0 || ::bind(closedFd_, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) != 0 ||
                ::getsockname(closedFd_, reinterpret_cast<sockaddr*>(&addr), &len) != 0)
                return {};
            closedPort_ = ntohs(addr.sin_port);
        }
        return "http://127.0.0.1:" + std::to_string(closedPort_) + path;
    }
    ~NetTest() override {
        if (closedFd_ >= 0) ::close(closedFd_);
    }

    template <class T>
    Outcome<T>& Post(Outcome<T>& out, const std::string& url, std::string body = "{}",
                     Quillarbor::ZPNet::Headers headers = std::nullopt) {
        net->POST<T>(url, std::move(body), std::move(headers), out.OnSuccess(), out.OnFailed());
        EXPECT_EQ(out.calls(), 0) << "called back inside the call that sent it";
        EXPECT_TRUE(Pump([&] { return out.calls() > 0; }));
        return out;
    }

    CloudOutcome& Cloud(CloudOutcome& out, const std::string& url, std::string body = "{}",
                        Quillarbor::ZPNet::Headers headers = std::nullopt) {
        net->StartCoroutine(Quillarbor::ZPNet::runCloudWebRequest(url, "cloud-token", "POST", std::move(body),
                                                                  std::move(headers), out.Callback(), true));
        EXPECT_EQ(out.calls, 0) << "called back inside the call that sent it";
        EXPECT_TRUE(Pump([&] { return out.calls > 0; }));
        return out;
    }

private:
    int closedFd_ = -1;
    int closedPort_ = 0;
};

}  // namespace sdktest
