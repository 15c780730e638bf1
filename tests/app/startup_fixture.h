#pragma once
// A whole run of the game in process, headless on the stepped clock: the packaged content (and a
// silent home music clip of the test's own), the engine's services in a temporary folder, the game
// API on the loopback server answering the remote configuration from a script, and the application
// object made as main makes it, recording the banner and the logins it is asked for.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdlib>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "app/application_platform.h"
#include "app/game_application.h"
#include "app/loading_scene.h"
#include "crosspromo/more_game_manager.h"
#include "data/state/farsi_shaper.h"
#include "data/state/game_manager.h"
#include "engine/audio/audio_system.h"
#include "engine/audio/null_audio_backend.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/process_reset.h"
#include "engine/core/worker.h"
#include "engine/engine_components.h"
#include "engine/input/input.h"
#include "engine/render/render_system.h"
#include "engine/resources/resources.h"
#include "engine/services/http_client.h"
#include "engine/services/key_value_store.h"
#include "engine/services/services.h"
#include "engine/ui/text_shaper.h"
#include "engine/ui/ui_system.h"
#include "main/app_components.h"
#include "results/results_presentation.h"
#include "support/await_answers.h"
#include "support/engine_fixture.h"
#include "support/installed_seams.h"
#include "support/loopback_server.h"
#include "support/pinned_clock.h"
#include "support/temp_content.h"
#include "support/temp_dir.h"
#include "support/wav_file.h"
#include "ui/sound2d.h"
#include "ui/ui_kit_components.h"
#include "ui/ui_kit_fixture.h"
#include "world/world_components.h"

namespace startuptest {

class RoadApp : public GameApplication {
public:
    int banners = 0;
    int logins = 0;
    int notificationClears = 0;
    std::vector<std::string> reminders;
    // A platform that asks for tracking consent, as the desktop and Android never do.
    bool asksTracking = false;
    int trackingRequests = 0;
    // What the game told the platform: analytics events and haptic ticks, in order.
    std::vector<std::pair<std::string, AnalyticsParams>> events;
    std::vector<TapticImpactType> haptics;

    using GameApplication::Login;
    void Login() override {
        ++logins;
        GameApplication::Login();
    }
    void ShowBanner(bool isTop) override {
        ++banners;
        GameApplication::ShowBanner(isTop);
    }
    void ClearAllLocalNotifications() override { ++notificationClears; }
    using GameApplication::AnalyticsCustom;
    void AnalyticsCustom(const std::string& eventName, const AnalyticsParams& parameters) override {
        events.emplace_back(eventName, parameters);
    }
    void TapticImpact(TapticImpactType type) override {
        haptics.push_back(type);
        GameApplication::TapticImpact(type);
    }
    void AddLocalNotification(const std::string& text, float) override { reminders.push_back(text); }
    void Focus(bool focused) { OnApplicationFocus(focused); }
    bool NeedRequestAppTrackingTransparencyAuthorization(bool) override { return asksTracking; }
    void RequestAppTrackingTransparencyAuthorization(Completed callback) override {
        ++trackingRequests;
        GameApplication::RequestAppTrackingTransparencyAuthorization(std::move(callback));
    }
};

struct Answer {
    int status = 200;
    std::string body = "{}";
};

class StartupTest : public ::testing::Test {
protected:
    static constexpr const char* kBundle = "org.test.moto";
    // As main installs them: the platform on the application object and the result popups' presentation.
    testsupport::InstalledPlatform<ApplicationPlatform> installedPlatform;
    testsupport::InstalledPresentation<ResultsPresentation> installedPresentation;

    testsupport::PinnedLanguage language;
    testsupport::PinnedLocalClock localClock;
    testsupport::LoopbackServer server;
    testsupport::TempDir dir;
    testsupport::TempContent music;
    engine::LogCapture log;
    std::unique_ptr<engine::Engine> engine;
    RoadApp* app = nullptr;
    int gameSceneLoads = 0;
    // Changes the run's settings before the services start (other servers, a key).
    std::function<void(engine::ServiceSettings&)> configure;
    // The renderer's backend (an OpenGL one for pictures); none draws nothing.
    std::function<std::unique_ptr<engine::RenderBackend>(engine::Resources&)> renderBackend;
    // The screen size the input and the canvas see.
    int screenWidth = 720, screenHeight = 1280;

    void SetUp() override {
        engine::ResetProcess();
        PinClock();
        music.Write("Sounds/Music/home.wav", testsupport::SilentWav(22050, 1, 22050));
        server.Get(R"(/api/game/v1/config/cloudconfig/.*)",
                   [this](const httplib::Request&, httplib::Response& res) {
                       Answer answer;
                       {
                           std::lock_guard<std::mutex> lock(mutex_);
                           ++requests_;
                           if (!script_.empty()) answer = script_.front();
                           if (script_.size() > 1) script_.pop_front();
                       }
                       res.status = answer.status;
                       res.set_content(answer.body, "application/json");
                   });
        ASSERT_TRUE(server.Start());
    }
    void TearDown() override {
        app = nullptr;
        if (engine) engine->Shutdown();
        engine.reset();
        server.Stop();
        engine::ResetProcess();
    }

    void Script(std::vector<Answer> answers) {
        std::lock_guard<std::mutex> lock(mutex_);
        script_.assign(answers.begin(), answers.end());
    }
    int requests() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return requests_;
    }

    // The run as main starts it: services, the application object, then the first scene. An empty
    // first scene makes a bare application object and opens the boot scene for the test to drive.
    void StartGame(const std::string& appTag, bool withServer, const std::string& firstScene = "Startup") {
        // A run started again after ReopenStore has lost its services with the rest of the process.
        if (dynamic_cast<const SystemLocalClock*>(&GameManager::clock())) PinClock();
        engine = std::make_unique<engine::Engine>();
        const char* roots = std::getenv("MC_CONTENT_DIR");
        if (!roots || !*roots) roots = MC_CONTENT_DIR;
        std::vector<std::filesystem::path> contentRoots{music.root()};
        for (const auto& r : engine::Resources::SplitRoots(roots))
            contentRoots.push_back(r);
        auto& res = engine->AddSubsystem<engine::Resources>(*engine, contentRoots);
        engine::RegisterEngineComponents(res);
        RegisterUiKitComponents(res.components());
        RegisterWorldComponents(res);
        RegisterAppComponents(res.components());
        // As main does: the Farsi edition's texts are shaped once its rule switches shaping on.
        FarsiShaper::Install();
        engine::ServiceSettings settings;
        settings.dataDir = dir.path();
        settings.bundleIdentifier = kBundle;
        settings.appVersion = "1.0.0";
        settings.gameApi = withServer ? server.Url("") : "";
        if (configure) configure(settings);
        engine::AddServices(*engine, settings);
        engine::KeyValueStore::Of(*engine)->SetString("app_tag", appTag);
        engine::KeyValueStore::Of(*engine)->Save();
        engine->AddSubsystem<engine::AudioSystem>(*engine, engine::AudioSystem::MakeBackend(false));
        if (renderBackend)
            engine->AddSubsystem<engine::RenderSystem>(*engine, renderBackend(res));
        else
            engine->AddSubsystem<engine::RenderSystem>(*engine);
        engine->AddSubsystem<engine::UiSystem>(*engine);
        engine::Input::Of(*engine)->SetScreenSize(screenWidth, screenHeight);
        engine->scenes().sceneLoaded.Subscribe([this](engine::Scene* scene, engine::LoadSceneMode) {
            gameSceneLoads += scene->name() == "GameScene";
        });
        GameApplication::firstScene = firstScene;
        app = MakeApp(engine->CreateNode());
        engine->scenes().LoadScene(firstScene.empty() ? GameApplication::kBootScene : firstScene);
    }

    // The run's local clock follows its stepped frames; a test that sets services of its own after
    // SetUp brings its own clock.
    void PinClock() {
        localClock.Follow(engine);
        GameManager::SetServices({nullptr, &localClock, nullptr, nullptr, nullptr, nullptr});
    }

    // The application object main would make; a fixture may put its own on the node.
    virtual RoadApp* MakeApp(engine::Node* node) { return node->AddComponent<RoadApp>(); }

    double Now() const { return engine->time().time(); }
    // Steps frames, waiting on the sockets in between (never sleeping), until the condition holds.
    bool Pump(const std::function<bool()>& until, double maxSeconds = 60) {
        const int frames = static_cast<int>(maxSeconds / testsupport::kFrame);
        for (int i = 0; i < frames && !until(); ++i) {
            AwaitAnswers();
            engine->Step(testsupport::kFrame);
        }
        return until();
    }
    // Every request is answered before the next frame, but for those a peer holds on purpose (counted
    // by keptBack), so the run reaches each scene and each retry on the same frame however busy the
    // machine: when a loopback answer lands in real time never shows in the game's times.
    std::function<size_t()> keptBack = [] { return size_t{0}; };
    void AwaitAnswers() {
        // The ads' pictures decode on the engine's worker: they come back on the next frame.
        if (auto* worker = engine->GetSubsystem<engine::Worker>())
            if (!worker->WaitUntilIdle(10000)) ADD_FAILURE() << "the worker is still busy after 10 s";
        testsupport::AwaitAnswers(*engine::HttpClient::Of(*engine), keptBack);
    }
    bool Seconds(double seconds) {
        const double end = Now() + seconds;
        return Pump([&] { return Now() >= end - 1e-6; }, seconds + 1);
    }
    std::string ActiveScene() const {
        engine::Scene* s = engine->scenes().activeScene();
        return s ? s->name() : std::string();
    }
    bool InGameScene() const { return ActiveScene() == "GameScene" && !LoadingScene::Loading; }
    size_t LogCount(const std::string& text) const {
        size_t n = 0;
        for (const auto& r : log.records())
            n += r.message.find(text) != std::string::npos;
        return n;
    }

private:
    mutable std::mutex mutex_;
    std::deque<Answer> script_;
    int requests_ = 0;
};

}  // namespace startuptest
