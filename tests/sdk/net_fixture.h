#pragma once
// An engine with its HTTP client, the SDK's web layer on it, and the loopback game API; every
// outcome of a request is recorded with the number of times each callback ran.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/core/log.h"
#include "engine/services/http_client.h"
#include "sdk/zp_debug.h"
#include "sdk/zp_net.h"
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
        Quillarbor::ZPNet::ResetForTests();
        Quillarbor::ZPNet::isDebugSource = nullptr;
        Quillarbor::ZPDebug::SetDebug(Quillarbor::LogLevel::VERBOSE);
        ASSERT_TRUE(server.Start());
        net = Quillarbor::ZPNet::Instance();
        ASSERT_NE(net, nullptr);
    }
    void TearDown() override {
        server.Stop();
        Quillarbor::ZPNet::ResetForTests();
        Quillarbor::ZPNet::isDebugSource = nullptr;
    }

    // Steps frames, waiting on the sockets in between (never sleeping), until the condition holds;
    // then a few frames more, so that a second call would be seen.
    bool Pump(const std::function<bool()>& until, int maxFrames = 3000) {
        for (int i = 0; i < maxFrames && !until(); ++i) {
            http.WaitForActivity(10);
            Frames(1);
        }
        Frames(3);
        return until();
    }

    // An address on which nothing listens.
    static std::string NoServer(const std::string& path) {
        testsupport::LoopbackServer closed;
        if (!closed.Start()) return {};
        const std::string url = closed.Url(path);
        closed.Stop();
        return url;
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
};

}  // namespace sdktest
