#pragma once
// One installation of the SDK on the loopback game API: a data folder with the engine's services
// (its secret store a real 0600 file), a bridge in memory whose files outlive a run, and runs that
// can be restarted as the game would be. The server checks signatures and tokens for the app.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/engine.h"
#include "engine/core/process_reset.h"
#include "engine/services/http_client.h"
#include "engine/services/secret_store.h"
#include "engine/services/service_settings.h"
#include "engine/services/services.h"
#include "fake_bridge.h"
#include "sdk/zp_debug.h"
#include "sdk/zp_local_data.h"
#include "sdk/zp_net.h"
#include "sdk/zp_sdk.h"
#include "sdk/zp_utils.h"
#include "support/await_answers.h"
#include "support/game_api_server.h"
#include "support/temp_dir.h"

namespace sdktest {

constexpr const char* kAppId = "app-7";
constexpr const char* kAppKey = "KEY-9f2e-secret";
constexpr const char* kTestApi = "http://127.0.0.1:9/sandbox";
constexpr int64_t kNow = 1765000000;

class SdkTest : public ::testing::Test {
protected:
    testsupport::GameApiServer server;
    testsupport::TempDir dir;
    std::shared_ptr<FakeBridge> bridge = std::make_shared<FakeBridge>();
    Quillarbor::ZPInitConfig config{kAppId, kAppKey, "motocombat"};
    // The debug-mode game API; tests that want debug lines point it at the server and restart.
    std::string testApi = kTestApi;
    // What went out, as ZPNet sent it, in order.
    std::vector<engine::HttpRequest> sent;

    void SetUp() override {
        engine::ResetProcess();
        Quillarbor::ZPDebug::SetDebug(Quillarbor::LogLevel::VERBOSE);
        Quillarbor::ZPUtils::unixSecondsSource = [] { return kNow; };
        server.ExpectApp(kAppId, kAppKey);
        ASSERT_TRUE(server.Start());
        StartRun();
    }
    void TearDown() override {
        EndRun();
        server.Stop();
        engine::ResetProcess();
    }

    engine::Engine& engine() { return *engine_; }
    Quillarbor::ZPSDK& Sdk() { return *Quillarbor::ZPSDK::Instance(); }
    engine::SecretStore& Secrets() { return *engine::SecretStore::Of(*engine_); }
    nlohmann::json File() const {
        auto it = bridge->files.find(Quillarbor::ZPLocalData::kFileName);
        return it == bridge->files.end() ? nlohmann::json() : nlohmann::json::parse(it->second);
    }

    // Init, then frames until the interval reply has started the heartbeat.
    Quillarbor::ZPSDK& Started() {
        Sdk().Init(config, bridge);
        EXPECT_TRUE(Pump([this] { return Sdk().IsInvoking(Quillarbor::ZPSDK::kHeartMethod); }));
        return Sdk();
    }

    // The game quits and starts again on the same installation.
    void Restart() {
        EndRun();
        StartRun();
    }

    // Frames with the sockets waited on in between (never a sleep) until the condition holds, then a
    // few more so that a second call would be seen.
    bool Pump(const std::function<bool()>& until, int maxFrames = 3000) {
        engine::HttpClient* http = engine::HttpClient::Of(*engine_);
        for (int i = 0; i < maxFrames && !until(); ++i) {
            testsupport::AwaitAnswers(*http, [this] { return static_cast<size_t>(server.holding()); });
            engine_->Step(1.0 / 60);
        }
        for (int i = 0; i < 3; ++i)
            engine_->Step(1.0 / 60);
        return until();
    }
    // Scaled game time at time scale 1, in steps of dt.
    void Seconds(double seconds, double dt = 0.05) {
        for (int i = 0, n = static_cast<int>(seconds / dt + 0.5); i < n; ++i)
            engine_->Step(dt);
    }

    // The bodies of what went out to a path, parsed.
    std::vector<nlohmann::ordered_json> SentTo(const std::string& path) const {
        std::vector<nlohmann::ordered_json> bodies;
        for (const auto& r : sent)
            if (r.url == server.Url(path)) bodies.push_back(nlohmann::ordered_json::parse(r.body));
        return bodies;
    }
    int EventsSent(const std::string& name) const {
        int n = 0;
        for (const auto& body : SentTo("/api/sdk/v1/event"))
            n += body["event_name"] == name;
        return n;
    }

private:
    // The game quits: its SDK goes, the pinned clock stays.
    static void Reset() {
        Quillarbor::ZPSDK::ResetForTests();
        Quillarbor::ZPNet::ResetForTests();
        Quillarbor::ZPLocalData::ResetForTests();
    }
    void StartRun() {
        engine_ = std::make_unique<engine::Engine>();
        engine::ServiceSettings settings;
        settings.dataDir = dir.path();
        settings.gameApi = server.Base();
        settings.gameApiTest = testApi;
        engine::AddServices(*engine_, settings);
        Quillarbor::ZPNet::s_onSendForTests = [this](const engine::HttpRequest& r) { sent.push_back(r); };
    }
    void EndRun() {
        Reset();
        engine_.reset();
    }

    std::unique_ptr<engine::Engine> engine_;
};

}  // namespace sdktest
