#pragma once
// The cloud client on the loopback store: an engine with its services pointed at the server, a
// bridge whose native side holds the player's ids and a token the store knows as that player's.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/engine.h"
#include "engine/core/process_reset.h"
#include "engine/services/http_client.h"
#include "engine/services/service_settings.h"
#include "engine/services/services.h"
#include "fake_bridge.h"
#include "sdk/zp_cloud.h"
#include "sdk/zp_cloud_archive.h"
#include "sdk/zp_debug.h"
#include "sdk/zp_local_prefs.h"
#include "sdk/zp_net.h"
#include "support/await_answers.h"
#include "support/game_api_server.h"
#include "support/temp_dir.h"

namespace sdktest {

constexpr const char* kCloudTestApi = "http://127.0.0.1:9/cloud-sandbox";

class CloudTest : public ::testing::Test {
protected:
    testsupport::GameApiServer server;
    testsupport::TempDir dir;
    std::shared_ptr<FakeBridge> bridge = std::make_shared<FakeBridge>();
    // What went out, as ZPNet sent it, in order.
    std::vector<engine::HttpRequest> sent;

    void SetUp() override {
        engine::ResetProcess();
        Quillarbor::ZPDebug::SetDebug(Quillarbor::LogLevel::VERBOSE);
        ASSERT_TRUE(server.Start());
        engine_ = std::make_unique<engine::Engine>();
        engine::ServiceSettings settings;
        settings.dataDir = dir.path();
        settings.cloudApi = server.Base();
        settings.cloudApiTest = kCloudTestApi;
        engine::AddServices(*engine_, settings);
        Quillarbor::ZPNet::s_onSendForTests = [this](const engine::HttpRequest& r) { sent.push_back(r); };
        SignIn("u-1", "tok-u1");
        bridge->native["zp_app_id"] = "app-7";
        Quillarbor::ZPCloud::Init(bridge);
    }
    void TearDown() override {
        engine_.reset();
        server.Stop();
        engine::ResetProcess();
    }

    // The native side now belongs to this player, whose token the store knows.
    void SignIn(const std::string& userId, const std::string& token) {
        bridge->native["zp_user_id"] = userId;
        bridge->native["zp_user_token"] = token;
        server.GrantCloudUser(token, userId);
    }

    Quillarbor::ZPCloud& Cloud() { return *Quillarbor::ZPCloud::Instance(); }
    engine::Engine& engine() { return *engine_; }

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

    std::string Body(size_t i) const { return sent.at(i).body; }

private:
    std::unique_ptr<engine::Engine> engine_;
};

// What one completion heard, and how often.
template <class V>
struct Heard {
    int calls = 0;
    bool ok = false;
    std::optional<V> value;
    std::function<void(bool, const std::optional<V>&)> Callback() {
        return [this](bool o, const std::optional<V>& v) {
            ++calls;
            ok = o;
            value = v;
        };
    }
};

struct HeardOk {
    int calls = 0;
    bool ok = false;
    std::function<void(bool)> Callback() {
        return [this](bool o) {
            ++calls;
            ok = o;
        };
    }
};

}  // namespace sdktest
