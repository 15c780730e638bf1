// The cross-promotion client on the start-up road, in process: the settings come from the command
// line as the game reads them, the manager is a component of the application object, and the
// desktop bridge's login ends the way the Android login does, with the short Setup.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/game_application.h"
#include "core/archive.h"
#include "crosspromo/more_game_group.h"
#include "crosspromo/more_game_manager.h"
#include "crosspromo/more_game_view.h"
#include "engine/core/command_line.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/node.h"
#include "engine/core/process_reset.h"
#include "engine/core/scene.h"
#include "engine/platform/screenshot.h"
#include "engine/resources/texture.h"
#include "engine/services/files.h"
#include "engine/services/http_client.h"
#include "engine/services/services.h"
#include "support/ad_record_builder.h"
#include "support/await_answers.h"
#include "support/cross_promo_server.h"
#include "support/engine_fixture.h"
#include "support/temp_dir.h"

namespace crosspromotest {
namespace {

namespace fs = std::filesystem;
using testsupport::CrossPromoServer;

// Goes in on the command line, is expected back in the apiKey header, and is searched for in the
// captured log at the end.
constexpr const char* kKey = "road0road1road2road3road4road5road6road7";
constexpr const char* kNativeDevice = R"({"brand":"Road","model":"R1","os_version":"14"})";

// The desktop bridge with the native side's device information and a record of the banner switch.
class RoadBridge : public GameApplication {
public:
    using GameApplication::Login;
    // One entry per call, in call order, so a test can compare the whole sequence and not just the
    // last state.
    std::vector<bool> banner;

    std::string deviceInfo() const override { return kNativeDevice; }
    void SetBannerVisible(bool visible) override {
        banner.push_back(visible);
        GameApplication::SetBannerVisible(visible);
    }
};

// The engine stays null until the test builds it, so the test can prepare the server, the data
// folder and the log capture first.
class StartupRoad : public ::testing::Test {
public:
    testsupport::TempDir dir;
    CrossPromoServer server;
    std::unique_ptr<engine::Engine> engine;

    void SetUp() override {
        engine::ResetProcess();
        ASSERT_TRUE(server.Start());
    }
    // The server is released first and stopped last, so it outlives the engine whose HTTP client
    // talks to it. The process-wide reset waits until the engine is gone.
    void TearDown() override {
        server.Release();
        engine.reset();
        engine::ResetProcess();
        server.Stop();
    }

    // The condition is tested before each frame, so one that already holds costs no frame. It is
    // evaluated again for the result, so it must give the same answer when asked twice.
    bool Pump(const std::function<bool()>& until, int maxFrames = 5000) {
        for (int i = 0; i < maxFrames && !until(); ++i) {
            testsupport::AwaitAnswers(*engine::HttpClient::Of(*engine),
                                      [this] { return static_cast<size_t>(server.loopback().holding()); });
            engine->Step(testsupport::kFrame);
        }
        return until();
    }
};

TEST_F(StartupRoad, TheLoginsSetupCompletesTheGroupsOfTheLaunchWithTheKeyOfTheSettings) {
    // Created before the engine, so the key check at the end also covers what start-up logs.
    engine::LogCapture log;
    server.SetSites({"Moregame_home"});
    // These 2048 letters are no real PNG, so the readiness awaited below cannot depend on decoding
    // the picture.
    server.AddMedia("road.png", std::string(2048, 'r'));
    testsupport::AdRecordBuilder record(server.MediaUrl(""), 41, 401);
    record.Image("road");
    server.ScriptAdList("Moregame_home", {CrossPromoServer::Ad(record)});
    const fs::path data = dir / "data";
    fs::create_directories(data);
    std::string error;
    // Two by two pixels at four bytes each make the 16 bytes. The file is written before the
    // engine exists, so it is there when the icon is looked for.
    ASSERT_TRUE(engine::SavePng(engine::Texture(2, 2, std::vector<uint8_t>(16, 200)),
                                (data / "appicon.png").string(), error))
        << error;

    engine = std::make_unique<engine::Engine>();
    const engine::CommandLine cli({"--data-dir", data.string(), "--bundle-id", "com.example.road",
                                   "--crosspromo-api", server.BaseUrl(), "--crosspromo-key", kKey});
    engine::AddServices(*engine, engine::ServiceSettings::FromCommandLine(cli));
    auto* app = engine->CreateNode()->AddComponent<RoadBridge>();
    ASSERT_EQ(GameApplication::Instance(), app);
    MoreGameManager* manager = app->GetComponent<MoreGameManager>();
    ASSERT_NE(manager, nullptr);
    EXPECT_EQ(MoreGameManager::Instance(), manager) << "the bridge's manager, no stand-alone one";
    // Together with the instance check this shows that the manager sits on the bridge's node and
    // that no second node was made for it.
    EXPECT_EQ(engine->Find(MoreGameManager::kNodeName), nullptr);
    EXPECT_EQ(manager->node()->name(), "__zpapplication__");

    // The flag is checked without stepping a frame, so Login must call back before it returns.
    bool loggedIn = false;
    app->Login([&](bool ok, const std::string&) { loggedIn = ok; });
    EXPECT_TRUE(loggedIn);
    EXPECT_TRUE(manager->mHasSetup);
    // Without this check two null icons would pass as equal.
    ASSERT_NE(manager->appIcon, nullptr);
    EXPECT_EQ(manager->appIcon, app->appIcon());

    // A scene change on the way to the game scene keeps the manager and its groups.
    engine->scenes().RegisterScene("GameScene", [](engine::Scene&) { return true; });
    // No frame has been stepped since the login, so the launch request has to finish across this
    // scene change.
    engine->scenes().LoadScene("GameScene");
    ASSERT_TRUE(Pump([&] { return manager->IsNativeReady("Moregame_home"); }));
    EXPECT_EQ(MoreGameManager::Instance(), manager);

    const auto launches = server.RequestsTo("/api/sdk/v5/appLaunch");
    // A second launch request would fail here. The assertion also guards the indexing below.
    ASSERT_EQ(launches.size(), 1u);
    EXPECT_EQ(launches[0].body, std::string(R"({"deviceInfo":)") + kNativeDevice + "}");
    EXPECT_EQ(launches[0].Header("bundleId"), "com.example.road");
    EXPECT_EQ(launches[0].Header("version"), "v5.0.2");
    EXPECT_EQ(launches[0].Header("apiKey"), kKey);
    EXPECT_EQ(manager->GetValidMoreGame("", MoreGameFormat::Native)->siteId, 41);

    // The full-screen callback is the banner's switch, negated.
    MoreGameGroup* splash = manager->AddGroup("Moregame_splash");
    splash->adFormat = MoreGameFormat::Splash;
    MoreGameView::onDisplay.Raise(splash);
    MoreGameView::onClosed.Raise(splash);
    // The comparison is exact, so it also fails if the login or the scene change had already
    // touched the banner.
    EXPECT_EQ(app->banner, (std::vector<bool>{false, true}));

    // On the desktop the package is only named in a log line: never opened, made executable or run.
    const fs::path package = data / "temp_apk" / "638000000000000000_5";
    fs::create_directories(package.parent_path());
    // The mode has no execute bits, so making the file executable would show in the mode check
    // below.
    ASSERT_TRUE(engine::Files::WriteAll(package, "PK-not-a-program", 0644));
    MoreGameGroup* video = manager->AddGroup("Moregame_video");
    video->adFormat = MoreGameFormat::RewardVideo;
    video->targetType = MoreGameTargetType::Downloadable_App;
    video->apkDiskPath = package.string();
    MoreGameView::onClick.Raise(video);
    EXPECT_TRUE(log.Contains("InstallApk only works on Android !"));
    struct stat st {};
    ASSERT_EQ(stat(package.c_str(), &st), 0);
    // The mask drops the file type bits: a regular file's 0100644 becomes 0644.
    EXPECT_EQ(st.st_mode & 0777, 0644u);
    EXPECT_EQ(engine::Files::ReadAll(package), std::string("PK-not-a-program"));
    // The click is still reported although nothing is installed. The request needs frames to go
    // out, hence the pump.
    ASSERT_TRUE(Pump([&] { return server.RequestsTo("/api/sdk/v5/click").size() == 1; }));

    for (const auto& line : log.records())
        EXPECT_EQ(line.message.find(kKey), std::string::npos) << "[" << line.tag << "] " << line.message;
}

}  // namespace
}  // namespace crosspromotest
