#pragma once
// One game run after another on the same data folder: the engine's services in a temporary folder,
// the game API on the loopback server, and a GameApplication that records what it hands the native
// side. The loopback server answers the remote configuration from a script.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "app/game_application.h"
#include "core/archive.h"
#include "engine/core/engine.h"
#include "engine/core/process_reset.h"
#include "engine/services/http_client.h"
#include "engine/services/key_value_store.h"
#include "engine/services/services.h"
#include "support/await_answers.h"
#include "support/engine_fixture.h"
#include "support/loopback_server.h"
#include "support/temp_dir.h"

namespace apptest {

class RecordingApplication : public GameApplication {
public:
    struct Analytics {
        std::string event;
        AnalyticsParams parameters;
    };

    // Read by the constructor, since the request starts in the creation step.
    static inline double nextTimeoutSeconds = engine::HttpRequest::kDefaultTimeout;

    RecordingApplication() { remoteRequestTimeoutSeconds = nextTimeoutSeconds; }

    using GameApplication::AnalyticsCustom;
    void AnalyticsCustom(const std::string& eventName, const AnalyticsParams& parameters) override {
        analytics.push_back({eventName, parameters});
    }
    void SaveAppIcon2Png(const std::string& path) override {
        ++iconWrites;
        if (writeIcon) writeIcon(path);
    }

    std::vector<Analytics> analytics;
    int iconWrites = 0;
    std::function<void(const std::string&)> writeIcon;
};

// What the loopback server answers the remote configuration, one entry per request; the last one
// stays. `hold` keeps the answer back until the test releases it.
struct Answer {
    int status = 200;
    std::string body = "{}";
    bool hold = false;
};

class BridgeTest : public ::testing::Test {
protected:
    static constexpr const char* kBundle = "org.test.moto";
    static constexpr const char* kVersion = "1.2.3";

    testsupport::LoopbackServer server;
    testsupport::TempDir dir;
    std::unique_ptr<engine::Engine> engine;
    RecordingApplication* app = nullptr;
    int completed = 0, failed = 0, errors = 0;

    void SetUp() override;
    void TearDown() override;

    void Script(std::vector<Answer> answers) {
        std::lock_guard<std::mutex> lock(mutex_);
        script_.assign(answers.begin(), answers.end());
    }
    std::vector<std::string> targets() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return targets_;
    }

    // A new engine with its services on the data folder; `prefs` runs on the store before the bridge
    // exists, the way --channel and --app-tag do.
    void StartRun(const std::function<void(engine::KeyValueStore&)>& prefs = {}) {
        StopRun();
        engine = std::make_unique<engine::Engine>();
        engine::ServiceSettings settings;
        settings.dataDir = dir.path();
        settings.bundleIdentifier = kBundle;
        settings.appVersion = kVersion;
        settings.gameApi = server.Url("");
        engine::AddServices(*engine, settings);
        if (prefs) {
            prefs(store());
            store().Save();
        }
    }
    RecordingApplication& StartApp() {
        app = engine->CreateNode()->AddComponent<RecordingApplication>();
        app->onGetRemoteParamsCompleted.Subscribe([this] { ++completed; });
        app->onGetRemoteParamsFailed.Subscribe([this] { ++failed; });
        app->onGetRemoteParamsError.Subscribe([this] { ++errors; });
        return *app;
    }
    void StopRun() {
        app = nullptr;
        completed = failed = errors = 0;
        engine.reset();
    }

    engine::KeyValueStore& store() { return *engine::KeyValueStore::Of(*engine); }
    engine::HttpClient& http() { return *engine::HttpClient::Of(*engine); }
    double Now() const { return engine->time().time(); }

    void Frames(int n) {
        for (int i = 0; i < n; ++i)
            engine->Step(testsupport::kFrame);
    }
    void Seconds(double seconds) { Frames(static_cast<int>(seconds / testsupport::kFrame + 0.5)); }
    // Steps frames, waiting on the sockets in between (never sleeping), until the condition holds.
    bool Pump(const std::function<bool()>& until, int maxFrames = 3000) {
        for (int i = 0; i < maxFrames && !until(); ++i) {
            testsupport::AwaitAnswers(http(), [this] { return static_cast<size_t>(server.holding()); });
            engine->Step(testsupport::kFrame);
        }
        return until();
    }
    // Until the attempt under way has an outcome.
    bool Outcome() {
        const int before = completed + failed + errors;
        return Pump([&] { return completed + failed + errors > before; });
    }

private:
    mutable std::mutex mutex_;
    std::deque<Answer> script_;
    std::vector<std::string> targets_;
};

}  // namespace apptest
