/*
 * Runs the whole game inside a test process and drives it frame by frame. SetUp resets
 * process-wide state, pins the clock and starts a loopback server; StartGame then builds the
 * engine, its services and the application object, and requests the first scene. Nothing moves
 * until Pump or Seconds steps frames, and before each step the run waits for its worker and its
 * HTTP answers. The server's handler and the test body share the answer script and the request
 * count, both guarded by one mutex.
 */
#include "app/startup_fixture.h"

#include <httplib.h>
#include <nlohmann/json.hpp>

#include <cstdlib>
#include <filesystem>

#include "app/loading_scene.h"
#include "data/state/farsi_shaper.h"
#include "data/state/game_manager.h"
#include "engine/audio/audio_system.h"
#include "engine/core/process_reset.h"
#include "engine/core/worker.h"
#include "engine/input/input.h"
#include "engine/render/render_system.h"
#include "engine/resources/resources.h"
#include "engine/services/http_client.h"
#include "engine/services/key_value_store.h"
#include "engine/services/services.h"
#include "engine/ui/ui_system.h"
#include "main/app_components.h"
#include "support/await_answers.h"
#include "support/engine_fixture.h"
#include "support/wav_file.h"

namespace startuptest {

RoadApp::RoadApp() = default;
RoadApp::~RoadApp() = default;

// Only records the event; unlike Login and ShowBanner, it does not pass the call on to
// GameApplication.
void RoadApp::AnalyticsCustom(const std::string& eventName, const AnalyticsParams& parameters) {
    events.emplace_back(eventName, parameters);
}

void StartupTest::SetUp() {
    // The reset comes before PinClock because it drops the installed services, the clock among
    // them.
    engine::ResetProcess();
    PinClock();
    music.Write("Sounds/Music/home.wav", testsupport::SilentWav(22050, 1, 22050));
    server.Get(R"(/api/game/v1/config/cloudconfig/.*)",
               [this](const httplib::Request&, httplib::Response& res) {
                   Answer answer;
                   {
                       // The handler runs on a server thread while the test may call Script or
                       // requests, so the lock covers the shared members but not the writing of
                       // the response.
                       std::lock_guard<std::mutex> lock(mutex_);
                       ++requests_;
                       if (!script_.empty()) answer = script_.front();
                       // The last answer is never popped and so repeats for every later request.
                       // With 500, 500, 500, 200 the fourth request and all after it get 200; an
                       // empty script gives the default 200 with an empty JSON object.
                       if (script_.size() > 1) script_.pop_front();
                   }
                   res.status = answer.status;
                   res.set_content(answer.body, "application/json");
               });
    ASSERT_TRUE(server.Start());
}

void StartupTest::TearDown() {
    // The application object is a component on an engine node, so the raw pointer is dropped
    // before the engine goes. The server stops only once the engine is gone.
    app = nullptr;
    if (engine) engine->Shutdown();
    engine.reset();
    server.Stop();
    engine::ResetProcess();
}

void StartupTest::Script(std::vector<Answer> answers) {
    std::lock_guard<std::mutex> lock(mutex_);
    script_.assign(answers.begin(), answers.end());
}

int StartupTest::requests() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return requests_;
}

void StartupTest::StartGame(const std::string& appTag, bool withServer, const std::string& firstScene) {
    // A run started again after ReopenStore has lost its services with the rest of the process.
    if (dynamic_cast<const SystemLocalClock*>(&GameManager::clock())) PinClock();
    engine = std::make_unique<engine::Engine>();
    const char* roots = std::getenv("MC_CONTENT_DIR");
    // An unset or empty environment variable falls back to the compile-time macro of the same
    // name.
    if (!roots || !*roots) roots = MC_CONTENT_DIR;
    std::vector<std::filesystem::path> contentRoots{music.root()};
    for (const auto& r : engine::Resources::SplitRoots(roots))
        contentRoots.push_back(r);
    auto& res = engine->AddSubsystem<engine::Resources>(*engine, contentRoots);
    RegisterGameComponents(res);
    // As main does: the Farsi edition's texts are shaped once its rule switches shaping on.
    FarsiShaper::Install();
    engine::ServiceSettings settings;
    settings.dataDir = dir.path();
    settings.bundleIdentifier = kBundle;
    settings.appVersion = "1.0.0";
    settings.gameApi = withServer ? server.Url("") : "";
    // Runs after the defaults are filled in, so a test can override any of them, and before
    // AddServices reads them.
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
    // Subscribed before the first LoadScene, so no load escapes the count; the comparison adds 1
    // for GameScene and 0 for others.
    engine->scenes().sceneLoaded.Subscribe([this](engine::Scene* scene, engine::LoadSceneMode) {
        gameSceneLoads += scene->name() == "GameScene";
    });
    // Set before MakeApp so that the application object can already see it during creation. An
    // empty name stays empty here even though the boot scene is loaded below.
    GameApplication::firstScene = firstScene;
    app = MakeApp(engine->CreateNode());
    engine->scenes().LoadScene(firstScene.empty() ? GameApplication::kBootScene : firstScene);
}

void StartupTest::PinClock() {
    localClock.Follow(engine);
    GameManager::SetServices({nullptr, &localClock, nullptr, nullptr, nullptr, nullptr});
}

RoadApp* StartupTest::MakeApp(engine::Node* node) {
    return node->AddComponent<RoadApp>();
}

double StartupTest::Now() const {
    return engine->time().time();
}

bool StartupTest::Pump(const std::function<bool()>& until, double maxSeconds) {
    // The limit is stepped game time turned into whole frames, not real time. The condition is
    // tested before each frame and once more at the end, so one that already holds steps nothing,
    // and a condition with side effects must bear repeated calls.
    const int frames = static_cast<int>(maxSeconds / testsupport::kFrame);
    for (int i = 0; i < frames && !until(); ++i) {
        AwaitAnswers();
        engine->Step(testsupport::kFrame);
    }
    return until();
}

void StartupTest::AwaitAnswers() {
    // The ads' pictures decode on the engine's worker: they come back on the next frame.
    if (auto* worker = engine->GetSubsystem<engine::Worker>())
        if (!worker->WaitUntilIdle(10000)) ADD_FAILURE() << "the worker is still busy after 10 s";
    testsupport::AwaitAnswers(*engine::HttpClient::Of(*engine), keptBack);
}

bool StartupTest::Seconds(double seconds) {
    const double end = Now() + seconds;
    // The small tolerance absorbs rounding in the summed frame times, and the extra second of
    // frames keeps the limit from ending the wait early.
    return Pump([&] { return Now() >= end - 1e-6; }, seconds + 1);
}

std::string StartupTest::ActiveScene() const {
    engine::Scene* s = engine->scenes().activeScene();
    return s ? s->name() : std::string();
}

bool StartupTest::InGameScene() const {
    return ActiveScene() == "GameScene" && !LoadingScene::Loading;
}

size_t StartupTest::LogCount(const std::string& text) const {
    size_t n = 0;
    // Counts matching records, not occurrences: a message holding the text twice adds 1.
    for (const auto& r : log.records())
        n += r.message.find(text) != std::string::npos;
    return n;
}

}  // namespace startuptest
