// The Android login ends by setting up the cross-promotion client with what the native side gives:
// its device information, the app icon and the bridge's three platform callbacks.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "crosspromo/more_game_manager.h"
#include "engine/core/log.h"
#include "engine/platform/screenshot.h"
#include "engine/resources/texture.h"
#include "engine/services/http_client.h"
#include "engine/services/service_settings.h"
#include "jvm_fixture.h"
#include "support/cross_promo_server.h"
#include "support/engine_fixture.h"

using jvmtest::AndroidBridgeTest;
using jvmtest::UBridgeDouble;
using Calls = std::vector<std::string>;

namespace {

constexpr const char* kKey = "jvm00jvm11jvm22jvm33jvm44jvm55jvm66jvm77";
constexpr const char* kDevice = R"({"model":"Pixel","brand":"G","android":34})";

TEST_F(AndroidBridgeTest, LoginEndsBySettingUpTheCrossPromotionClientWithTheNativeAnswers) {
    testsupport::CrossPromoServer server;
    ASSERT_TRUE(server.Start());
    auto* settings = engine::ServiceSettings::Of(*engine);
    settings->crossPromoApi = server.BaseUrl();
    settings->crossPromoKey = kKey;
    // The manager joins the bridge's object when the bridge is made and reads the server then, so
    // the bridge is made again with these settings, as the game makes it after reading its own.
    engine->DestroyImmediate(app->node());
    MoreGameManager::ResetForTests();
    app = engine->CreateNode()->AddComponent<jvmtest::AndroidApplication>();
    UBridgeDouble::TakeCalls();
    std::string error;
    ASSERT_TRUE(engine::SavePng(engine::Texture(2, 2, std::vector<uint8_t>(16, 90)),
                                (dir.path() / "appicon.png").string(), error))
        << error;
    UBridgeDouble::AnswerText("GetDeviceInformation", kDevice);
    engine::LogCapture log;

    app->Login();
    EXPECT_EQ(UBridgeDouble::TakeCalls(), (Calls{"Login()", "GetDeviceInformation()"}));
    MoreGameManager* manager = MoreGameManager::Instance();
    ASSERT_NE(manager, nullptr);
    EXPECT_TRUE(manager->mHasSetup);
    EXPECT_EQ(manager->deviceInfo->dump(), MoreGameJson::parse(kDevice).dump());
    ASSERT_NE(manager->appIcon, nullptr);
    EXPECT_EQ(manager->appIcon, app->appIcon());

    // The three callbacks reach the native side as the bridge's own operations do.
    ASSERT_TRUE(manager->onPresentStoreProductView && manager->onInstallApk && manager->onShowFullScreenAds);
    manager->onPresentStoreProductView("id42");
    manager->onInstallApk("/data/temp_apk/1_2");
    manager->onShowFullScreenAds(true);
    manager->onShowFullScreenAds(false);
    EXPECT_EQ(UBridgeDouble::TakeCalls(), (Calls{R"(InstallApk("/data/temp_apk/1_2"))",
                                                 "SetBannerVisible(false)", "SetBannerVisible(true)"}));

    // And the launch goes out with the native device information.
    for (int i = 0; i < 3000 && server.RequestsTo("/api/sdk/v5/appLaunch").empty(); ++i) {
        engine::HttpClient::Of(*engine)->WaitForActivity(10);
        engine->Step(testsupport::kFrame);
    }
    const auto launches = server.RequestsTo("/api/sdk/v5/appLaunch");
    ASSERT_EQ(launches.size(), 1u);
    EXPECT_EQ(launches[0].body, std::string(R"({"deviceInfo":)") + kDevice + "}");
    EXPECT_EQ(launches[0].Header("bundleId"), "org.test.moto");
    EXPECT_EQ(launches[0].Header("apiKey"), kKey);
    for (const auto& line : log.records())
        EXPECT_EQ(line.message.find(kKey), std::string::npos) << line.message;
    engine.reset();
    server.Stop();
}

}  // namespace
