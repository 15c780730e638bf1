// The cross-promotion splash on the start-up road: a splash cached by the last run is set up by the
// login, shown by the road right after it, stays over the loading cover and the game scene behind
// it, and a tap on it reports the click and opens its address.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <filesystem>
#include <string>
#include <vector>

#include "app/loading_scene.h"
#include "app/startup_fixture.h"
#include "crosspromo/more_game_group.h"
#include "crosspromo/more_game_manager.h"
#include "crosspromo/more_game_view_splash_half_screen.h"
#include "engine/audio/audio_system.h"
#include "engine/input/input.h"
#include "engine/platform/screenshot.h"
#include "engine/resources/texture.h"
#include "engine/services/device.h"
#include "engine/services/key_value_store.h"
#include "engine/services/service_settings.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_system.h"
#include "support/ad_record_builder.h"
#include "support/cross_promo_server.h"
#include "support/engine_fixture.h"

namespace startuptest {
namespace {

constexpr const char* kKey = "splash0splash1splash2splash3splash4splas";
constexpr const char* kSite = "Moregame_splash";

engine::Vec2 Centre(engine::Node* n) {
    engine::UiSystem::Of(n->engine())->UpdateLayout();
    engine::Vec3 c[4];
    engine::UiSystem::GetWorldCorners(n->GetComponent<engine::RectTransform>(), c);
    return engine::Vec2((c[0].x + c[2].x) * 0.5f, (c[0].y + c[2].y) * 0.5f);
}

class StartupSplash : public StartupTest {
protected:
    testsupport::CrossPromoServer crossPromo;
    std::vector<std::string> opened;

    void SetUp() override {
        StartupTest::SetUp();
        ASSERT_TRUE(crossPromo.Start());
        keptBack = [this] { return static_cast<size_t>(crossPromo.loopback().holding()); };
        configure = [this](engine::ServiceSettings& s) {
            s.crossPromoApi = crossPromo.BaseUrl();
            s.crossPromoKey = kKey;
        };
    }
    void TearDown() override {
        crossPromo.Release();
        StartupTest::TearDown();
        crossPromo.Stop();
    }
    void Tap(engine::Node* n) {
        ASSERT_NE(n, nullptr);
        engine::Input::Of(*engine)->InjectTap(Centre(n));
        engine->Step(testsupport::kFrame);
    }
};

TEST_F(StartupSplash, ASplashCachedByTheLastRunShowsAfterTheLoginAndATapOpensIt) {
    StartGame("en_gp", false);
    engine::Device::Of(*engine)->SetUrlOpener([this](const std::string& url) {
        opened.push_back(url);
        return true;
    });
    // What the last run left: the record in the store and its picture in the media folder.
    testsupport::AdRecordBuilder record(crossPromo.MediaUrl(""), 51, 510);
    record.Format("Splash").Image("road").Set({"url"}, "https://games.example/road");
    std::string error;
    std::filesystem::create_directories(dir.path() / "MoreGame");
    ASSERT_TRUE(engine::SavePng(engine::Texture(8, 8, std::vector<uint8_t>(256, 180)),
                                (dir.path() / "MoreGame" / "road.png").string(), error))
        << error;
    auto* store = engine::KeyValueStore::Of(*engine);
    store->SetString("moregame_buffer_v5.0.2", nlohmann::ordered_json{{kSite, record.json()}}.dump());
    store->Save();
    MoreGameManager* manager = MoreGameManager::Instance();
    ASSERT_NE(manager, nullptr);
    EXPECT_FALSE(manager->mHasSetup) << "the login sets the client up, later on the road";

    ASSERT_TRUE(Pump([&] { return LoadingScene::Loading || InGameScene(); }));
    EXPECT_EQ(app->logins, 1);
    EXPECT_TRUE(manager->mHasSetup);
    auto* splash = dynamic_cast<MoreGameViewSplashHalfScreen*>(MoreGameViewSplash::Active());
    ASSERT_NE(splash, nullptr) << "shown right after the login, before the game scene";
    MoreGameGroup* group = manager->GetGroup(kSite);
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->state(), MoreGameState::Displaying);
    EXPECT_EQ(engine::AudioSystem::Of(*engine).listenerVolume(), 0.f);

    // Over the loading cover while the game scene loads, and still there once it has.
    ASSERT_TRUE(Pump([&] { return InGameScene(); }));
    ASSERT_EQ(MoreGameViewSplash::Active(), splash);
    ASSERT_TRUE(Pump([&] { return crossPromo.RequestsTo("/api/sdk/v5/display").size() == 1; }));

    Tap(splash->FindAll("VideoPlayer"));
    EXPECT_EQ(opened, std::vector<std::string>{"https://games.example/road"});
    ASSERT_TRUE(Pump([&] { return crossPromo.RequestsTo("/api/sdk/v5/click").size() == 1; }));
    const auto click = nlohmann::json::parse(crossPromo.RequestsTo("/api/sdk/v5/click")[0].body);
    EXPECT_EQ(click["siteId"], 51);
    EXPECT_EQ(click["adId"], 510);

    // Its button goes on to the game: the sound comes back.
    Tap(splash->FindAll("Continue"));
    EXPECT_EQ(MoreGameViewSplash::Active(), nullptr);
    EXPECT_EQ(engine::AudioSystem::Of(*engine).listenerVolume(), 1.f);
    EXPECT_TRUE(InGameScene());
}

}  // namespace
}  // namespace startuptest
