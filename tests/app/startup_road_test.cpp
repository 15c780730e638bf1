// The start-up road from the application object's creation to "GameScene", in process: against a
// game API that fails three times before it answers, and with no game API at all.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "app/loading_scene.h"
#include "app/splash_node.h"
#include "app/startup_fixture.h"
#include "data/state/game_manager.h"
#include "data/state/game_platform.h"
#include "data/state/task_manager.h"
#include "engine/audio/audio_source.h"
#include "engine/render/render_system.h"
#include "ui/sound2d.h"
#include "ui/waitting_dialog.h"

namespace startuptest {
namespace {

// Follows one run through three failed requests and a late success, checking that the game neither
// waits for the answer nor starts anything twice when it comes.
TEST_F(StartupTest, TheRoadGoesOnAfterTheFirstFailureAndTakesTheLateAnswer) {
    Script({{500}, {500}, {500}, {200, R"({"lastVersion":"0.0.1","road_switch":true,"road_count":7})"}});
    std::vector<double> failures, answers;
    double switched = -1;
    StartGame("plindo", true);
    // StartGame steps no frame, so handlers added after it still catch the first outcome.
    app->onGetRemoteParamsFailed.Subscribe([&] { failures.push_back(Now()); });
    app->onGetRemoteParamsCompleted.Subscribe([&] { answers.push_back(Now()); });
    EXPECT_NE(WaittingDialog::instance.get(), nullptr) << "the overlay is up from creation";
    EXPECT_FALSE(GameManager::initialized()) << "nothing of the player state before the first outcome";

    ASSERT_TRUE(Pump([&] { return !failures.empty(); }));
    // The first failure starts everything: player state, daily tasks, the splash.
    EXPECT_TRUE(GameManager::initialized());
    EXPECT_NE(app->GetComponent<TaskManager>(), nullptr);
    ASSERT_TRUE(Pump([&] {
        // Keeps the time of the first check that sees the loading flag up; the negative start
        // value marks it as not yet seen. The condition is evaluated before every frame, so the
        // time is exact to about one frame.
        if (switched < 0 && LoadingScene::Loading) switched = Now();
        return InGameScene();
    }));
    // Plindo's splash: logos 3 s, then its health notice 2 s.
    EXPECT_NEAR(switched - failures.front(), 5.0, 0.1);
    EXPECT_EQ(WaittingDialog::instance.get(), nullptr) << "the overlay is gone";
    EXPECT_EQ(engine->scenes().GetSceneByName("Startup"), nullptr);

    // Retries after 2, 4 and 8 s: the answer comes about 14 s after the first failure.
    ASSERT_TRUE(Pump([&] { return !answers.empty(); }));
    EXPECT_NEAR(answers.front() - failures.front(), 14.0, 0.3);
    // Three failures and one success make the four requests expected on the next line, which also
    // shows that polling ends with the first good answer.
    EXPECT_EQ(failures.size(), 3u);
    EXPECT_EQ(requests(), 4);
    EXPECT_TRUE(app->GetRemoteBool("road_switch", false));
    EXPECT_EQ(app->GetRemoteInt("road_count", 0), 7);
    EXPECT_TRUE(GameManager::platform().GetRemoteBool("road_switch", false))
        << "the player state's getters see it";

    // The splash, the consent step and the first switch happened once.
    ASSERT_TRUE(Seconds(3));
    EXPECT_EQ(gameSceneLoads, 1);
    EXPECT_EQ(app->logins, 1);
    EXPECT_EQ(app->banners, 1);
    EXPECT_EQ(LogCount("no 'SplashNode'"), 0u);

    // The game scene's start.
    EXPECT_FLOAT_EQ(engine->time().timeScale(), 1.f);
    auto& globals = engine::RenderSystem::Of(*engine)->globals();
    // The fallback 99 differs from every expected value, so a global that was never set fails the
    // check instead of passing by its default.
    EXPECT_FLOAT_EQ(globals.GetFloat("_Global_WorldCurved_Y", 99.f), -14.f);
    EXPECT_FLOAT_EQ(globals.GetFloat("_Global_WorldCurved_X", 99.f), 0.f);
    EXPECT_FLOAT_EQ(globals.GetFloat("_Global_WorldCurved_Z", 99.f), 0.f);
    EXPECT_FALSE(globals.IsKeywordEnabled(GameApplication::kCurvedShadowKeyword));
    EXPECT_EQ(Sound2D::sLastClipResName, "Sounds/Music/home") << "music \"2001\"";
    engine::AudioSource* music = Sound2D::sAudioBackgroundSource.get();
    // A fatal check, because the lines below dereference the pointer.
    ASSERT_NE(music, nullptr);
    EXPECT_TRUE(music->isPlaying());
    EXPECT_TRUE(music->loop);
}

// With the server switched off the game API address is empty, yet the failure event must still
// fire, as the start-up road hangs on it.
TEST_F(StartupTest, WithoutTheGameApiTheGameStartsOnEveryDefault) {
    StartGame("en_gp", false);
    double first = -1, switched = -1;
    app->onGetRemoteParamsFailed.Subscribe([&] {
        // Later retries fail too, so only the first failure is kept as the start of the measured
        // interval.
        if (first < 0) first = Now();
    });
    ASSERT_TRUE(Pump([&] {
        if (switched < 0 && LoadingScene::Loading) switched = Now();
        return InGameScene();
    }));
    // en_gp has no notices: the logos' 3 s only.
    EXPECT_NEAR(switched - first, 3.0, 0.1);
    EXPECT_EQ(app->GetRemoteOriginalJsonData(), nullptr);
    EXPECT_TRUE(GameManager::initialized());
    EXPECT_EQ(app->banners, 1);
    // The check may land while a request is under way or during the pause before the next, so
    // either state counts as retrying.
    EXPECT_TRUE(app->remoteRequestRunning() || app->IsInvoking("RequestRemoteParams"))
        << "the request keeps retrying";
    EXPECT_FLOAT_EQ(engine->time().timeScale(), 1.f);
}

// A platform whose first use in GameManager::Init throws.
class BrokenPlatform : public GamePlatform {
public:
    bool removeGameCharacters() const override { throw std::runtime_error("edition switches unreadable"); }
};

// Each case is a complete run of its own inside one test body, so the loop does the work of SetUp
// and TearDown between cases.
TEST_F(StartupTest, AFaultInTheFirstOutcomeIsLoggedAndTheGameSceneIsStillReached) {
    struct Case {
        const char* name;
        bool noSplash;
        bool breakInit;
        const char* logged;
    };
    // Lives outside the loop because the services are handed its address, which must stay valid
    // for as long as a run may use it.
    BrokenPlatform broken;
    const std::vector<Case> cases = {
        {"the player state fails to start", false, true, "GameManager::Init failed"},
        {"no splash in the boot scene", true, false, "no 'SplashNode'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears what the previous case left in the process; StartGame then pins the clock again
        // if the system clock is back in place.
        engine::ResetProcess();
        StartGame("plindo", false, "Startup");
        // Replacing the scene after StartGame has asked for it relies on the scene not being built
        // before the first frame is stepped.
        if (c.noSplash) {
            // The boot scene is there but holds no splash.
            engine->scenes().RegisterScene("Startup", [](engine::Scene& s) {
                s.CreateNode("Empty");
                return true;
            });
        }
        // This must follow StartGame, which creates the engine passed here, and precede the first
        // Pump, because the first outcome is what runs GameManager::Init. It also replaces the
        // pinned clock with null for this case.
        if (c.breakInit)
            GameManager::SetServices({nullptr, nullptr, engine.get(), &broken, nullptr, nullptr});
        double first = -1, switched = -1;
        app->onGetRemoteParamsFailed.Subscribe([&] {
            if (first < 0) first = Now();
        });
        ASSERT_TRUE(Pump([&] {
            if (switched < 0 && LoadingScene::Loading) switched = Now();
            return InGameScene();
        }));
        EXPECT_GE(LogCount(c.logged), 1u);
        // Only the case without a splash has its delay checked: failure and switch fall within 0.1
        // s of each other, against 5 s for the same edition with its splash.
        if (c.noSplash) {
            EXPECT_NEAR(switched - first, 0.0, 0.1) << "without a splash the switch starts at once";
        }
        EXPECT_EQ(gameSceneLoads, 1);
        // Takes the run down in the same order as TearDown, then clears the load count and the log
        // so that the next case starts from zero. After the last case the engine is null, and
        // TearDown skips its shutdown.
        app = nullptr;
        engine->Shutdown();
        engine.reset();
        gameSceneLoads = 0;
        log.Clear();
    }
}

// Starting in a scene other than the boot scene takes a different road: the player state is ready
// at once, and the first failure must not lead to a login or to GameScene.
TEST_F(StartupTest, ARunStartedInAnotherSceneStartsThePlayerStateAtCreationAndStaysThere) {
    StartGame("plindo", false, "Plain");
    engine->scenes().RegisterScene("Plain", [](engine::Scene& s) {
        s.CreateNode("Plain");
        return true;
    });
    // No frame has been stepped yet, so this can only have happened inside StartGame.
    EXPECT_TRUE(GameManager::initialized()) << "during creation";
    EXPECT_NE(app->GetComponent<TaskManager>(), nullptr);
    int failures = 0;
    app->onGetRemoteParamsFailed.Subscribe([&] { ++failures; });
    ASSERT_TRUE(Pump([&] { return failures > 0; }));
    // Longer than the 5 s this edition's splash takes on the normal road, so a mistaken switch to
    // the game scene would show up in the checks below.
    ASSERT_TRUE(Seconds(8));
    EXPECT_EQ(WaittingDialog::instance.get(), nullptr) << "the first outcome hides the overlay";
    EXPECT_FALSE(LoadingScene::Loading);
    EXPECT_EQ(gameSceneLoads, 0);
    EXPECT_EQ(app->logins, 0);
    // The first outcome arrives after creation has already started the player state, so a second
    // Init from that path would leave this text in the log.
    EXPECT_EQ(LogCount("second call"), 0u) << "Init ran once";
}

}  // namespace
}  // namespace startuptest
