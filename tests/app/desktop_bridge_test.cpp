// The desktop bridge and the bridge base it runs on: preferences, simulated ads, the native map,
// haptics across a restart, the app icon, login answers, files, the device report and the
// application object itself.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <filesystem>
#include <optional>
#include <string>
#include <type_traits>

#include "bridge_fixture.h"
#include "core/archive.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/platform/screenshot.h"
#include "engine/resources/texture.h"
#include "engine/services/device.h"
#include "engine/services/files.h"
#include "ui/sound2d.h"

using apptest::BridgeTest;
using engine::LogLevel;
using Channel = ZPApplication::Channel;
using Taptic = ZPApplication::TapticImpactType;
namespace fs = std::filesystem;

TEST_F(BridgeTest, ChannelAndEditionComeFromTheStoredPreferences) {
    // The case with nothing stored has to come first: all runs share one data folder and StartRun
    // saves what a case sets, so later preferences would still be there for it.
    struct Case {
        const char* channel;  // nullptr: not stored
        const char* tag;
        Channel expectedChannel;
        std::string expectedTag;
    } cases[] = {
        {nullptr, nullptr, Channel::ios_appstore, ""},
        {"android_googleplay", "PLINDO", Channel::android_googleplay, "PLINDO"},
        {"android_bristane", "en_gp", Channel::android_bristane, "en_gp"},
        {"Android_GooglePlay", "", Channel::none, ""},
        {"5", "", Channel::none, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.channel ? c.channel : "no prefs");
        StartRun([&](engine::KeyValueStore& s) {
            if (c.channel) s.SetString("channel", c.channel);
            if (c.tag) s.SetString("app_tag", c.tag);
        });
        // Capturing starts before the application exists, so an error logged during its creation
        // counts too. With "5" stored, creation and the two channel reads below may log one error
        // between them.
        engine::LogCapture log;
        StartApp();
        EXPECT_EQ(app->channel(), c.expectedChannel);
        EXPECT_EQ(app->channel(), c.expectedChannel);
        EXPECT_EQ(app->appTag(), c.expectedTag);
        // A bad name is said once, not at every read.
        EXPECT_EQ(log.Count(LogLevel::Error), c.expectedChannel == Channel::none ? 1u : 0u);
        // Read anew every time.
        store().SetString("channel", "ios_selq");
        EXPECT_EQ(app->channel(), Channel::ios_selq);
        StopRun();
    }
}

TEST_F(BridgeTest, SimulatedAdsAnswerAtOnce) {
    StartRun();
    StartApp();
    engine::LogCapture log;
    // No frame is stepped in this test, so each count can only rise if the completion runs inside
    // the call itself, for the forms with a timeout as well.
    int rewarded = 0;
    auto reward = [&](bool ok) {
        EXPECT_TRUE(ok);
        ++rewarded;
    };
    app->ShowIncentivizedAd(reward);
    EXPECT_EQ(rewarded, 1);
    app->ShowIncentivizedAd(reward, 5.f);
    EXPECT_EQ(rewarded, 2);
    app->ShowIncentivizedAdForTag("revive", reward);
    EXPECT_EQ(rewarded, 3);
    app->ShowIncentivizedAdForTag("revive", reward, 5.f);
    EXPECT_EQ(rewarded, 4);
    // The completion runs before the line is written.
    bool lineBeforeCompletion = true;
    // The completion looks for the log line while it runs. The flag starts out true, so a
    // completion that is never called fails the check below just as one called too late does.
    app->ShowInterstitialAdForTag("level_end",
                                  [&] { lineBeforeCompletion = log.Contains("ShowInterstitialAd:"); });
    EXPECT_FALSE(lineBeforeCompletion);
    EXPECT_TRUE(log.Contains("ShowInterstitialAd:level_end"));
    app->ShowIncentivizedAd(nullptr);  // no completion given: nothing to call
}

TEST_F(BridgeTest, AdAvailabilityIsACoinTossFromTheGivenSource) {
    StartRun();
    StartApp();
    // Seeds a source, asks 40 times for each of the two kinds of ad in turn and returns the 80
    // answers. Equal seeds must give equal lists, which holds only if both questions draw from the
    // given source.
    auto draws = [&](uint64_t seed) {
        engine::Random random(seed);
        app->SetRandom(random);
        std::vector<bool> out;
        for (int i = 0; i < 40; ++i) {
            out.push_back(app->IsIncentivizedAdAvailable());
            out.push_back(app->IsInterstitialAdAvailableForTag("t"));
        }
        // The local generator ends with this lambda, so the application is put back on the global
        // source first.
        app->SetRandom(engine::GlobalRandom());
        return out;
    };
    const auto first = draws(11);
    EXPECT_EQ(draws(11), first);
    // Both answers have to occur among the 80; a constant answer would pass the comparison of the
    // two lists.
    EXPECT_NE(std::count(first.begin(), first.end(), true), 0);
    EXPECT_NE(std::count(first.begin(), first.end(), false), 0);

    // The form without a completion shows only when the toss says an ad is there.
    engine::Random replay(12), random(12);
    // The application gets one of two generators with the same seed, and replay predicts its
    // tosses. This works only while each ShowInterstitialAd draws exactly once with a chance of
    // one half; another draw would put the two out of step.
    app->SetRandom(random);
    engine::LogCapture log;
    int shown = 0;
    for (int i = 0; i < 20; ++i) {
        if (replay.Chance(0.5f)) ++shown;
        app->ShowInterstitialAd();
    }
    size_t lines = 0;
    // Compares the whole message, so the line of the tagged form, which goes on with a colon and
    // the tag, is not counted.
    for (const auto& r : log.records())
        if (r.message == "ShowInterstitialAd") ++lines;
    EXPECT_EQ(lines, static_cast<size_t>(shown));
    app->SetRandom(engine::GlobalRandom());
}

// The desktop draws no native card, so none is ever ready, whatever the tosses.
TEST_F(BridgeTest, NoNativeCardIsEverReady) {
    StartRun();
    StartApp();
    for (uint64_t seed : {1u, 11u, 12u}) {
        engine::Random random(seed);
        app->SetRandom(random);
        // Forty asks for each of three seeds make 120, enough that an answer following a fair toss
        // would almost surely be true at least once.
        for (int i = 0; i < 40; ++i)
            EXPECT_FALSE(app->IsNativeAdReady()) << "seed " << seed << ", ask " << i;
    }
    app->SetRandom(engine::GlobalRandom());
}

TEST_F(BridgeTest, TheNativeMapKeepsTheLastValueForTheRunOnly) {
    StartRun();
    StartApp();
    EXPECT_EQ(app->GetKeyValueFromNativeCode("rit_scene_describe"), std::nullopt);
    app->SetKeyValue2NativeCode("rit_scene_describe", "home");
    app->SetKeyValue2NativeCode("rit_scene_describe", "revive");
    // An empty value is still a stored one: it reads back as "", while a key never set gives
    // nullopt.
    app->SetKeyValue2NativeCode("empty", "");
    EXPECT_EQ(app->GetKeyValueFromNativeCode("rit_scene_describe"), "revive");
    EXPECT_EQ(app->GetKeyValueFromNativeCode("empty"), "");
    // The new run uses the same data folder, so the value would come back here if the map were
    // ever written to disk.
    StartRun();
    StartApp();
    EXPECT_EQ(app->GetKeyValueFromNativeCode("rit_scene_describe"), std::nullopt);
}

TEST_F(BridgeTest, QuitAppEndsTheMainLoop) {
    StartRun();
    StartApp();
    engine::LogCapture log;
    // The call only has to raise the quit request; the engine is still there afterwards and is
    // taken down by the fixture.
    app->QuitApp();
    EXPECT_TRUE(log.Contains("QuitApp"));
    EXPECT_TRUE(engine->quitRequested());
}

TEST_F(BridgeTest, ThePasteboardIsTheSystemClipboard) {
    StartRun();
    StartApp();
    app->WriteText2Pasteboard("REDEEM-42");
    EXPECT_EQ(engine::Device::Of(*engine)->clipboardText(), "REDEEM-42");
}

TEST_F(BridgeTest, TheHapticsSwitchSurvivesARestart) {
    // Tells whether one impact was let through, judged by its log line. Each call has its own
    // capture, so a line from an earlier impact cannot count for a later one.
    auto ticks = [&](Taptic type) {
        engine::LogCapture log;
        app->TapticImpact(type);
        return log.Contains("TapticImpact => ");
    };
    StartRun();
    StartApp();
    EXPECT_TRUE(app->IsTapticImpactOpened());
    EXPECT_TRUE(ticks(Taptic::Heavy));
    // None gives no tick even with the switch on, so this false does not come from the setting.
    EXPECT_FALSE(ticks(Taptic::None));
    app->SetIsTapticImpactOpened(false);
    EXPECT_FALSE(ticks(Taptic::Light));

    StartRun();
    // Read before the application starts, so the 0 comes from the data folder. The default of -1
    // tells a stored "off" from a key that was never saved.
    EXPECT_EQ(store().GetInt("IsTapticImpactOpened", -1), 0);
    StartApp();
    EXPECT_FALSE(app->IsTapticImpactOpened());
    EXPECT_FALSE(ticks(Taptic::Light));
    app->SetIsTapticImpactOpened(true);

    StartRun();
    StartApp();
    EXPECT_TRUE(app->IsTapticImpactOpened());
    engine::LogCapture log;
    app->TapticImpact(Taptic::Medium);
    EXPECT_TRUE(log.Contains("TapticImpact => Medium"));
}

TEST_F(BridgeTest, TheHapticsSwitchGoesThroughTheArchive) {
    // Stands in for the archive and notes each GetBool, SetBool and Save in order. GetBool returns
    // false although the caller's default is true, so a switch that reads as off must have got its
    // answer from here.
    struct Recorder : IArchive {
        std::vector<std::string> calls;
        int GetInt(std::string_view) override { return 0; }
        bool GetBool(std::string_view key, bool defaultValue) override {
            calls.push_back("get " + std::string(key) + (defaultValue ? " true" : " false"));
            return false;
        }
        void SetInt(std::string_view, int) override {}
        void SetBool(std::string_view key, bool value) override {
            calls.push_back("set " + std::string(key) + (value ? " 1" : " 0"));
        }
        bool HasKey(std::string_view) override { return false; }
        void Save() override { calls.push_back("save"); }
    } recorder;
    // Installed before the application exists, so the expected list also shows that creation makes
    // none of the noted calls.
    Archive::archiveInterface = &recorder;
    StartRun();
    StartApp();
    EXPECT_FALSE(app->IsTapticImpactOpened());
    app->SetIsTapticImpactOpened(true);
    // The archive holds a plain pointer to the local recorder, so it is reset before the recorder
    // goes out of scope.
    Archive::ResetForTests();
    // The save has to follow the set, or the new value would not be part of what is saved.
    const std::vector<std::string> expected = {"get IsTapticImpactOpened true", "set IsTapticImpactOpened 1",
                                               "save"};
    EXPECT_EQ(recorder.calls, expected);
}

TEST_F(BridgeTest, TheAppIconIsLoadedOnceAndAskedForUntilThereIsOne) {
    const fs::path icon = dir / "appicon.png";
    auto writePng = [](const std::string& path) {
        // Two by two pixels of four bytes each make the 16 bytes.
        engine::Texture texture(2, 2, std::vector<uint8_t>(16, 200));
        std::string error;
        // A failed ASSERT leaves only this lambda, not the test; the checks on the loaded icon
        // then catch the missing file.
        ASSERT_TRUE(engine::SavePng(texture, path, error)) << error;
    };
    StartRun();
    StartApp();
    // No file and a native side that writes none: asked again at every read.
    EXPECT_EQ(app->appIcon(), nullptr);
    EXPECT_EQ(app->appIcon(), nullptr);
    EXPECT_EQ(app->iconWrites, 2);

    // The native side writes it: loaded, then kept even when the file goes.
    app->writeIcon = writePng;
    // The third request writes the file, and the same read must already return the picture rather
    // than the next one.
    auto first = app->appIcon();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->width(), 2);
    EXPECT_EQ(app->iconWrites, 3);
    fs::remove(icon);
    // With the file deleted, getting the same texture again shows that it is kept in memory, and
    // the unchanged count that nobody was asked.
    EXPECT_EQ(app->appIcon(), first);
    EXPECT_EQ(app->iconWrites, 3);

    // A file already there is read without asking; a file that is no image gives none.
    writePng(icon.string());
    // A new application has no picture in memory, so this one can only come from the file.
    StartRun();
    StartApp();
    EXPECT_NE(app->appIcon(), nullptr);
    EXPECT_EQ(app->iconWrites, 0);
    ASSERT_TRUE(engine::Files::WriteAll(icon, "not a png"));
    StartRun();
    StartApp();
    engine::LogCapture log;
    EXPECT_EQ(app->appIcon(), nullptr);
    // A damaged file still counts as present: the read gives null, but the native side is not
    // asked to write over it.
    EXPECT_EQ(app->iconWrites, 0);
}

TEST_F(BridgeTest, LoginAnswersItsCallbackOnceAndTheHandlerLeftBehindCallsNothing) {
    StartRun();
    StartApp();
    engine::LogCapture log;
    std::vector<std::pair<bool, std::string>> answers;
    auto callback = [&](bool ok, const std::string& message) { answers.emplace_back(ok, message); };

    // Nothing subscribed but our handlers: the base login answers at once.
    app->Login(callback);
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0], std::make_pair(true, std::string("test=> login succeed!")));
    // The failure handler is still registered, with no answer owed.
    app->onLoginFailed.Raise("late failure");
    app->onLoginSucceed.Raise("late success");
    EXPECT_EQ(answers.size(), 1u);

    // A native failure instead: one answer with its message, and nothing for later news.
    answers.clear();
    // The empty Login never raises an event, so the answer depends on what the test raises. The
    // using declaration is needed because the override would otherwise hide the form that takes a
    // callback.
    struct NoLogin : apptest::RecordingApplication {
        using ZPApplication::Login;
        void Login() override {}
    };
    auto* quiet = engine->CreateNode()->AddComponent<NoLogin>();
    quiet->Login(callback);
    EXPECT_TRUE(answers.empty());
    quiet->onLoginFailed.Raise("no network");
    quiet->onLoginFailed.Raise("no network again");
    quiet->onLoginSucceed.Raise("too late");
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0], std::make_pair(false, std::string("no network")));
    // The capture covers both applications, so the late events must not be logged as errors
    // either.
    EXPECT_EQ(log.Count(LogLevel::Error), 0u);
}

TEST_F(BridgeTest, FilesStayInTheDataFolder) {
    StartRun();
    StartApp();
    EXPECT_EQ(app->ReadAllText("notes.txt"), std::nullopt);
    EXPECT_TRUE(app->WriteAllText("notes.txt", "one"));
    EXPECT_TRUE(app->WriteAllText("notes.txt", "two"));
    EXPECT_EQ(app->ReadAllText("notes.txt"), "two");
    // Reads the file past the bridge, which shows where it was written and that the second write
    // replaced the first.
    EXPECT_EQ(engine::Files::ReadAll(dir / "notes.txt"), "two");
    engine::LogCapture log;
    EXPECT_FALSE(app->WriteAllText("../outside.txt", "x"));
    // Looks beside the data folder on disk, since a false return alone would not prove that
    // nothing was written there.
    EXPECT_FALSE(fs::exists(dir.path().parent_path() / "outside.txt"));
    EXPECT_EQ(app->ReadAllText("/etc/hostname"), std::nullopt);
}

TEST_F(BridgeTest, AFileThatIsThereButCannotBeReadIsAFaultNotNoFile) {
    StartRun();
    StartApp();
    ASSERT_TRUE(engine::Files::WriteAll(dir / "notes.txt", "kept"));
    // A folder where a file is expected cannot be read, even by a process that may read anything.
    ASSERT_TRUE(engine::Files::CreateFolder(dir / "folder.txt"));
    const struct {
        const char* name;
        std::optional<std::string> text;
        bool fault;
    } cases[] = {
        {"notes.txt", "kept", false},
        {"missing.txt", std::nullopt, false},
        {"folder.txt", std::nullopt, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        engine::LogCapture log;
        // Starts as the opposite of the expected value, so ReadAllText has to set it in every
        // case. For "notes.txt" it goes in as true and must come back false.
        bool fault = !c.fault;
        EXPECT_EQ(app->ReadAllText(c.name, fault), c.text);
        EXPECT_EQ(fault, c.fault);
        EXPECT_EQ(log.Count(LogLevel::Warning) > 0, c.fault) << "a fault is said, no file is not";
    }
}

TEST_F(BridgeTest, TheCreationStepNamesKeepsAndReportsTheObject) {
    StartRun();
    StartApp();
    EXPECT_EQ(app->node()->name(), "__zpapplication__");
    EXPECT_EQ(app->node()->scene(), engine->scenes().keptScene());
    // The audio player lives on the same object.
    EXPECT_NE(app->node()->GetComponent<Sound2D>(), nullptr);
    EXPECT_TRUE(app->CanAdsByRemote);
    // No frame has been stepped yet, so the request must have been started by the creation itself.
    EXPECT_TRUE(app->remoteRequestRunning());

    ASSERT_EQ(app->analytics.size(), 1u);
    EXPECT_EQ(app->analytics[0].event, "host_system_info");
    const auto& parameters = app->analytics[0].parameters;
    ASSERT_EQ(parameters.size(), 1u);
    ASSERT_TRUE(parameters.contains("content"));
    // The content is a string that holds JSON of its own, hence the second parse. The ordered type
    // keeps the keys as written, so the names can be compared with the device's properties in
    // order.
    const auto content = nlohmann::ordered_json::parse(parameters["content"].get<std::string>());
    std::vector<std::string> names;
    for (const auto& [name, value] : content.items()) {
        names.push_back(name);
        EXPECT_TRUE(value.is_string()) << name;
    }
    std::vector<std::string> expected;
    for (const auto& [name, value] : engine::Device::Of(*engine)->properties())
        expected.push_back(name);
    EXPECT_EQ(names, expected);
    const std::string deviceId = engine::Device::Of(*engine)->deviceId();
    // Searches the raw text, so the device id would be found under whatever key it was put.
    EXPECT_EQ(parameters["content"].get<std::string>().find(deviceId), std::string::npos);
}

// The desktop build's chain; an Android build puts its bridge where the desktop one is.
static_assert(std::is_base_of_v<ZPApplicationImp, GameApplication>);
// The check also holds for indirect bases; it is the three together that fix the order of the
// chain.
static_assert(std::is_base_of_v<ZPApplicationStandaloneImp, ZPApplicationImp>);
static_assert(std::is_base_of_v<ZPApplication, ZPApplicationStandaloneImp>);
// The base leaves something pure virtual, and the application must leave nothing so, or it could
// not be created as a component.
static_assert(std::is_abstract_v<ZPApplication> && !std::is_abstract_v<GameApplication>);

TEST_F(BridgeTest, InstanceIsTheOneRegisteredObject) {
    StartRun();
    // An engine with its services does not bring an application along; one has to be created.
    EXPECT_EQ(GameApplication::_instance, nullptr);
    GameApplication* made = GameApplication::Create(*engine);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(GameApplication::Instance(), made);
    EXPECT_EQ(made->node()->name(), "__zpapplication__");

    // A test's own subclass takes over once the old one is forgotten.
    GameApplication::ResetForTests();
    // The first application still exists in the engine, but being forgotten it no longer keeps a
    // second one from registering.
    StartApp();
    EXPECT_EQ(GameApplication::Instance(), app);

    // Gone with its object: never a dangling instance.
    engine->DestroyImmediate(app->node());
    // The fixture's pointer does not follow the object's life, so it is cleared by hand.
    app = nullptr;
    // The first application is still alive here, yet the place is not handed back to it.
    EXPECT_EQ(GameApplication::_instance, nullptr);
    StopRun();
    EXPECT_EQ(GameApplication::Instance(), nullptr);
}
