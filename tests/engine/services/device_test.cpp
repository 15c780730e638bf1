// Device facilities: language names, identity, the device id, URLs, quitting and display switches.
#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "engine/input/input.h"
#include "engine/services/device.h"
#include "engine/services/files.h"
#include "engine/services/service_settings.h"
#include "support/engine_fixture.h"
#include "support/temp_dir.h"

using engine::Device;
using engine::LogLevel;
using testsupport::ScopedEnv;

namespace {

// Checks the Device service against a temporary data folder and fixed identity settings. The
// fixture fills the settings once, and each test builds its own Device from them and the engine,
// sometimes several in a row. What one Device leaves for the next therefore has to pass through
// the data folder. Switches such as frame rate, quitting and multi-touch are checked on the engine
// side as well, to show that they arrive there.
class DeviceTest : public testsupport::EngineTest {
protected:
    testsupport::TempDir dir;
    engine::ServiceSettings settings;
    DeviceTest() {
        settings.dataDir = dir.path();
        settings.bundleIdentifier = "com.example.moto";
        settings.appVersion = "1.4.2";
    }
};

TEST(DeviceLanguage, LocaleTextsGiveEnglishLanguageNames) {
    struct Case {
        const char* locale;
        const char* name;
    } cases[] = {
        {"fr_FR.UTF-8", "French"},
        {"FR_fr", "French"},
        {"de_DE@euro", "German"},
        {"en_US.UTF-8", "English"},
        {"pt_BR.UTF-8", "Portuguese"},
        {"ko_KR.eucKR", "Korean"},
        {"ja", "Japanese"},
        {"nb_NO.UTF-8", "Norwegian"},
        {"sr_RS@latin", "SerboCroatian"},
        {"zh_CN.UTF-8", "ChineseSimplified"},
        {"zh_SG", "ChineseSimplified"},
        {"zh", "ChineseSimplified"},
        {"zh_TW.UTF-8", "ChineseTraditional"},
        {"zh_HK", "ChineseTraditional"},
        {"zh_MO.UTF-8", "ChineseTraditional"},
        {"C", "Unknown"},
        {"C.UTF-8", "Unknown"},
        {"POSIX", "Unknown"},
        {"", "Unknown"},
        {"xx_YY", "Unknown"},
    };
    // Encoding and modifier are ignored, and so is letter case. The region matters for Chinese:
    // TW, HK and MO give the traditional script, while CN, SG and no region give the simplified
    // one.
    for (const Case& c : cases)
        EXPECT_EQ(Device::LanguageName(c.locale), c.name) << c.locale;
}

TEST_F(DeviceTest, SystemLanguageReadsLcAllThenLcMessagesThenLang) {
    // Made once, before the variables change, so the language has to be read from the environment
    // at each call and not kept from construction.
    Device device(engine, settings);
    struct Case {
        const char* all;
        const char* messages;
        const char* lang;
        const char* name;
    } cases[] = {
        {"ru_RU.UTF-8", "fr_FR", "de_DE", "Russian"},
        {"", "fr_FR", "de_DE", "French"},
        {nullptr, nullptr, "zh_TW.UTF-8", "ChineseTraditional"},
        {nullptr, nullptr, nullptr, "Unknown"},
    };
    for (const Case& c : cases) {
        // The values last for one pass of the loop. In the second row LC_ALL is empty, which must
        // count as not set, so LC_MESSAGES decides.
        ScopedEnv all("LC_ALL", c.all), messages("LC_MESSAGES", c.messages), lang("LANG", c.lang);
        EXPECT_EQ(device.systemLanguage(), c.name);
    }
}

TEST_F(DeviceTest, IdentityComesFromTheSettings) {
    Device device(engine, settings);
    EXPECT_EQ(device.bundleIdentifier(), "com.example.moto");
    EXPECT_EQ(device.appVersion(), "1.4.2");
    EXPECT_EQ(device.platformName(), "linux");
    auto props = device.properties();
    ASSERT_FALSE(props.empty());
    // The order of the properties is part of the contract: the model comes first.
    EXPECT_EQ(props.front().first, "deviceModel");
    // The model the SDK reports is the one in the device report, never empty.
    EXPECT_EQ(props.front().second, device.model());
    for (const auto& [name, value] : props)
        EXPECT_FALSE(value.empty()) << name;
}

TEST_F(DeviceTest, DeviceIdIsMadeOnceAndKeptInTheDataFolder) {
    engine::LogCapture log;
    // This Device is gone at the end of the statement, so the next one can only learn the id from
    // the file. An id is 32 lower-case hex digits.
    std::string id = Device(engine, settings).deviceId();
    EXPECT_EQ(id.size(), 32u);
    EXPECT_EQ(id.find_first_not_of("0123456789abcdef"), std::string::npos);
    Device again(engine, settings);
    EXPECT_EQ(again.deviceId(), id);
    for (const auto& [name, value] : again.properties())
        EXPECT_NE(value, id) << "not in the device report";
    // Searches inside each message, since an id in the middle of a longer line would be a leak as
    // well.
    for (const auto& r : log.records())
        EXPECT_EQ(r.message.find(id), std::string::npos) << r.message;

    // A file that does not hold an id is not used as it stands: a new id is made with a warning.
    // It is also written back, as the last check shows with yet another Device.
    ASSERT_TRUE(engine::Files::WriteAll(dir / Device::kDeviceIdFile, "../../not an id"));
    Device damaged(engine, settings);
    std::string fresh = damaged.deviceId();
    EXPECT_EQ(fresh.size(), 32u);
    EXPECT_NE(fresh, id);
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "does not hold a device id"));
    EXPECT_EQ(Device(engine, settings).deviceId(), fresh);
}

TEST_F(DeviceTest, OpenUrlHandsOnlyWebAddressesToTheSystem) {
    Device device(engine, settings);
    std::vector<std::string> opened;
    // Takes the place of the system's opener, so no browser starts and every address that gets
    // through is recorded. It holds `opened` by reference.
    device.SetUrlOpener([&](const std::string& url) {
        opened.push_back(url);
        return true;
    });
    // Other schemes, an empty text, an address with no host, one with a space, and one starting
    // with a dash, which a command could take for an option.
    const char* refused[] = {"file:///etc/passwd",
                             "javascript:alert(1)",
                             "market://details?id=a",
                             "",
                             "http://",
                             "https://a b",
                             "-oProxyCommand=x",
                             "sms:123"};
    for (const char* url : refused) {
        engine::LogCapture log;
        EXPECT_FALSE(device.OpenUrl(url)) << url;
        EXPECT_TRUE(log.Contains(LogLevel::Warning, "refused")) << url;
    }
    EXPECT_TRUE(opened.empty());
    EXPECT_TRUE(device.OpenUrl("https://example.org/app?id=1"));
    EXPECT_TRUE(device.OpenUrl("HTTP://example.org"));
    // The scheme is matched without regard to case, yet the address is handed on exactly as given.
    EXPECT_EQ(opened, (std::vector<std::string>{"https://example.org/app?id=1", "HTTP://example.org"}));
}

TEST_F(DeviceTest, QuitSettingsPageAndDisplaySwitches) {
    Device device(engine, settings);
    engine::LogCapture log;
    device.OpenAppSettings();
    EXPECT_TRUE(log.Contains("phones only"));
    // Asking for the settings page only logs here; it must not end the game.
    EXPECT_FALSE(engine.quitRequested());

    device.SetTargetFrameRate(60);
    EXPECT_EQ(engine.time().targetFrameRate(), 60);
    EXPECT_EQ(device.targetFrameRate(), 60);

    // Quitting only raises a request on the engine, so the code after it still runs.
    device.Quit();
    EXPECT_TRUE(engine.quitRequested());
}

// The game switches multi-touch off through the device at start-up, before the window or the UI
// has made the input service: the switch must still reach the fingers.
TEST_F(DeviceTest, MultiTouchSwitchReachesTheInputMadeLater) {
    Device device(engine, settings);
    EXPECT_TRUE(device.multiTouchEnabled());
    device.SetMultiTouchEnabled(false);
    // No input service has been asked for yet, so the Device has to remember the switch itself.
    EXPECT_FALSE(device.multiTouchEnabled());
    engine::Input* input = engine::Input::Of(engine);
    ASSERT_NE(input, nullptr);
    EXPECT_FALSE(input->multiTouchEnabled());

    input->InjectTouch(1, engine::TouchPhase::Began, engine::Vec2(10, 10));
    input->InjectTouch(2, engine::TouchPhase::Began, engine::Vec2(20, 20));
    // Injected touches are counted once a frame has run. Both began before it, and the first keeps
    // its place.
    Frames(1);
    EXPECT_EQ(input->touchCount(), 1) << "the second finger is held back";
    device.SetMultiTouchEnabled(true);
    // With the service already made, the switch reaches it at once, without a frame in between.
    EXPECT_TRUE(input->multiTouchEnabled());
    EXPECT_EQ(engine::Input::Of(engine), input) << "one input service, not a second";
}

TEST_F(DeviceTest, ClipboardWithoutAWindowKeepsTheTextForTheRun) {
    Device device(engine, settings);
    // There is no window to reach a clipboard through, so the Device must give back its own copy.
    device.SetClipboardText("REDEEM-2024");
    EXPECT_EQ(device.clipboardText(), "REDEEM-2024");
}

}  // namespace
