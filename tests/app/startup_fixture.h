#pragma once
// A whole run of the game in process, headless on the stepped clock: the packaged content (and a
// silent home music clip of the test's own), the engine's services in a temporary folder, the game
// API on the loopback server answering the remote configuration from a script, and the application
// object made as main makes it, recording the banner and the logins it is asked for.
#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "app/application_platform.h"
#include "app/game_application.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "results/results_presentation.h"
#include "support/installed_seams.h"
#include "support/loopback_server.h"
#include "support/pinned_clock.h"
#include "support/temp_content.h"
#include "support/temp_dir.h"

namespace engine {
class Node;
class RenderBackend;
class Resources;
class ServiceSettings;
}  // namespace engine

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
    // What the game told the platform: analytics events and haptic ticks, in order. A test that reads
    // the events' parameters includes the JSON library's header.
    std::vector<std::pair<std::string, AnalyticsParams>> events;
    std::vector<TapticImpactType> haptics;

    // Made and destroyed where the parameters' type is whole.
    RoadApp();
    ~RoadApp() override;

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
    void AnalyticsCustom(const std::string& eventName, const AnalyticsParams& parameters) override;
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

    void SetUp() override;
    void TearDown() override;

    void Script(std::vector<Answer> answers);
    int requests() const;

    // The run as main starts it: services, the application object, then the first scene. An empty
    // first scene makes a bare application object and opens the boot scene for the test to drive.
    void StartGame(const std::string& appTag, bool withServer, const std::string& firstScene = "Startup");

    // The run's local clock follows its stepped frames; a test that sets services of its own after
    // SetUp brings its own clock.
    void PinClock();

    // The application object main would make; a fixture may put its own on the node.
    virtual RoadApp* MakeApp(engine::Node* node);

    double Now() const;
    // Steps frames, waiting on the sockets in between (never sleeping), until the condition holds.
    bool Pump(const std::function<bool()>& until, double maxSeconds = 60);
    // Every request is answered before the next frame, but for those a peer holds on purpose (counted
    // by keptBack), so the run reaches each scene and each retry on the same frame however busy the
    // machine: when a loopback answer lands in real time never shows in the game's times.
    std::function<size_t()> keptBack = [] { return size_t{0}; };
    void AwaitAnswers();
    bool Seconds(double seconds);
    std::string ActiveScene() const;
    bool InGameScene() const;
    size_t LogCount(const std::string& text) const;

private:
    mutable std::mutex mutex_;
    std::deque<Answer> script_;
    int requests_ = 0;
};

}  // namespace startuptest
