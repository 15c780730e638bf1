// Every static call of the Android bridge as the Java class receives it, with its arguments and
// the answer the bridge makes of the scripted result; the activity's calls by name; Java exceptions.
#include <gtest/gtest.h>

#include <functional>

#include <nlohmann/json.hpp>

#include "app/java_vm.h"
#include "engine/core/log.h"
#include "jvm_fixture.h"

using jvmtest::AndroidApplication;
using jvmtest::AndroidBridgeTest;
using jvmtest::UBridgeDouble;
using Taptic = ZPApplication::TapticImpactType;
using Calls = std::vector<std::string>;

namespace {

std::string Flag(bool value) {
    return value ? "true" : "false";
}
// The quotes keep an empty text, shown as a pair of quotes, apart from no text at all, shown as
// none.
std::string Maybe(const std::optional<std::string>& text) {
    return text ? "\"" + *text + "\"" : "none";
}

}  // namespace

// Runs a table of independent rows against one application object. In each row the script prepares
// the Java double's answers, the action calls the application and turns what it got into text, and
// the double's record shows which static methods were reached, in what order and with which
// arguments. An empty list of calls is a check as well: it proves that the bridge decided without
// asking the native side.
TEST_F(AndroidBridgeTest, EveryStaticCallCarriesItsArgumentsAndAnswers) {
    struct Case {
        const char* name;
        std::function<void()> script;
        // Returns text whatever the type of the answer, so that all rows share one column; actions
        // with nothing to report return an empty string.
        std::function<std::string(AndroidApplication&)> act;
        Calls calls;
        std::string answer;
    };
    auto none = [] {};
    // Builds a script to be run later by the loop. The inner lambda copies the method name pointer
    // and the answer, because the parameters are gone by the time it runs. An answer of
    // std::nullopt stands for a Java null.
    auto text = [](const char* method, std::optional<std::string> answer) {
        return [=] { UBridgeDouble::AnswerText(method, answer); };
    };
    auto yes = [](const char* method) { return [=] { UBridgeDouble::AnswerBool(method, true); }; };
    const Case cases[] = {
        // The channel: names in any case, cached; "none" and numbers are asked again.
        {"channel in capitals",
         text("GetChannel", "ANDROID_GOOGLEPLAY"),
         [](auto& a) {
             // The first read is there only to fill the cache. The second must be served from it,
             // which is why the row expects one GetChannel call for two reads.
             a.channel();
             return std::string(ZPApplication::ChannelName(a.channel()));
         },
         {"GetChannel()"},
         "android_googleplay"},
        {"channel none",
         text("GetChannel", "none"),
         [](auto& a) {
             // The same two reads, but none is not kept as a result, so both reach the native side
             // and two calls are expected.
             a.channel();
             return std::string(ZPApplication::ChannelName(a.channel()));
         },
         {"GetChannel()", "GetChannel()"},
         "none"},
        {"channel as a number",
         text("GetChannel", "5"),
         [](auto& a) {
             // The text "5" is not taken as an enum value: it reads as none and, like none, is
             // asked for again.
             a.channel();
             return std::string(ZPApplication::ChannelName(a.channel()));
         },
         {"GetChannel()", "GetChannel()"},
         "none"},
        {"channel null",
         text("GetChannel", std::nullopt),
         [](auto& a) { return std::string(ZPApplication::ChannelName(a.channel())); },
         {"GetChannel()"},
         "none"},
        {"edition tag at each read",
         text("GetTag", "en_gp"),
         [](auto& a) {
             // Unlike the channel, the tag has no cache: two reads make two calls.
             a.appTag();
             return a.appTag();
         },
         {"GetTag()", "GetTag()"},
         "en_gp"},
        {"udid", text("GetUDID", "u-1"), [](auto& a) { return a.udid(); }, {"GetUDID()"}, "u-1"},
        {"device information",
         text("GetDeviceInformation", R"({"model":"x"})"),
         [](auto& a) { return a.deviceInfo(); },
         {"GetDeviceInformation()"},
         R"({"model":"x"})"},
        {"debug", yes("IsDebug"), [](auto& a) { return Flag(a.debug()); }, {"IsDebug()"}, "true"},
        {"ad debugger",
         none,
         [](auto& a) {
             a.ShowAdDebugger();
             return std::string();
         },
         {"ShowAdDebugger()"},
         ""},
        {"banner",
         none,
         [](auto& a) {
             // The first call gives no tag, and "Banner" is filled in before the native side is
             // reached.
             a.ShowBanner(false);
             a.ShowBanner(true, "home");
             a.SetBannerVisible(false);
             a.HideBanner();
             // Visibility and height are answered on this side as false and 0; neither adds a call
             // to the record.
             return Flag(a.IsBannerVisible()) + " " + std::to_string(a.GetBannerHeight());
         },
         {R"(ShowBanner(false, "Banner"))", R"(ShowBanner(true, "home"))", "SetBannerVisible(false)",
          "HideBanner()"},
         "false 0"},
        {"banner with the ads switch off",
         none,
         [](auto& a) {
             a.CanAdsByRemote = false;
             a.ShowBanner(false);
             return std::string();
         },
         {},
         ""},
        {"interstitial available",
         yes("IsInterstitialAdAvailableForTag"),
         [](auto& a) {
             // The first answer is stored before the second is asked. C++ leaves the order in
             // which the operands of + are evaluated open, so with both calls in one expression
             // the record could hold them in either order and the comparison would be unreliable.
             const bool untagged = a.IsInterstitialAdAvailable();
             return Flag(untagged) + Flag(a.IsInterstitialAdAvailableForTag("end"));
         },
         {R"(IsInterstitialAdAvailableForTag("Interstitial"))", R"(IsInterstitialAdAvailableForTag("end"))"},
         "truetrue"},
        {"rewarded available",
         yes("IsIncentivizedAdAvailableForTag"),
         [](auto& a) {
             // Stored first for the same reason as in the interstitial row: the order of the
             // recorded calls must be fixed.
             const bool untagged = a.IsIncentivizedAdAvailable();
             return Flag(untagged) + Flag(a.IsIncentivizedAdAvailableForTag("rv"));
         },
         {R"(IsIncentivizedAdAvailableForTag("Incentivized"))", R"(IsIncentivizedAdAvailableForTag("rv"))"},
         "truetrue"},
        {"native ad",
         yes("IsNativeAdReady"),
         [](auto& a) {
             // The three forms of ShowNativeAd all become one native call with a tag and a number.
             // 120 alone gets the tag "NativeAd", no argument gives "NativeAd" and 0, and "card"
             // alone gets 0.
             const bool ready = a.IsNativeAdReady();
             a.ShowNativeAd(120);
             a.ShowNativeAd();
             a.ShowNativeAd("card");
             a.HideNativeAd();
             return Flag(ready);
         },
         {"IsNativeAdReady()", R"(ShowNativeAd("NativeAd", 120))", R"(ShowNativeAd("NativeAd", 0))",
          R"(ShowNativeAd("card", 0))", "HideNativeAd()"},
         "true"},
        {"no network ad while the ads switch is off",
         [] {
             // The double would say yes to all three questions, so a false answer can only come
             // from the switch on this side.
             UBridgeDouble::AnswerBool("IsNativeAdReady", true);
             UBridgeDouble::AnswerBool("IsInterstitialAdAvailableForTag", true);
             UBridgeDouble::AnswerBool("IsIncentivizedAdAvailableForTag", true);
         },
         [](auto& a) {
             a.CanAdsByRemote = false;
             // Each operand has to be false for the next to be evaluated, so the answer "false"
             // means that all three were tried, and the empty record that none of them asked the
             // native side.
             return Flag(a.IsNativeAdReady() || a.IsInterstitialAdAvailable() ||
                         a.IsIncentivizedAdAvailable());
         },
         {},
         "false"},
        {"quit and rating",
         none,
         [](auto& a) {
             // Four methods are called but only two reach Java: RateInGame makes no native call,
             // and CanRateInGame answers false by itself.
             a.QuitApp();
             a.RateByUrl();
             a.RateInGame();
             return Flag(a.CanRateInGame());
         },
         {"QuitApp()", "RateByUrl()"},
         "false"},
        {"haptics",
         none,
         [](auto& a) {
             // Each strength has its own Java method without parameters. None maps to no method,
             // so four values give three calls.
             for (Taptic t : {Taptic::Light, Taptic::Medium, Taptic::Heavy, Taptic::None})
                 a.TapticImpact(t);
             return Flag(a.isSupportTapticImpact());
         },
         {"TapticImpactLight()", "TapticImpactMedium()", "TapticImpactHeavy()"},
         "true"},
        {"haptics off",
         none,
         [](auto& a) {
             a.mIsTapticImpactOpened = false;
             a.TapticImpact(Taptic::Heavy);
             return std::string();
         },
         {},
         ""},
        {"share",
         none,
         [](auto& a) {
             a.Share("look", "/data/shot.png");
             return std::string();
         },
         {R"(Share("look", "/data/shot.png"))"},
         ""},
        {"single parameter",
         none,
         [](auto& a) {
             // The value crosses as text whatever its type: 5 becomes "5", and true becomes "True"
             // with a capital letter.
             a.AnalyticsCustomSingleParam("ev", 5);
             a.AnalyticsCustomSingleParam("ev", true);
             return std::string();
         },
         {R"(AnalyticsCustomSingleParam("ev", "5"))", R"(AnalyticsCustomSingleParam("ev", "True"))"},
         ""},
        {"e-mail",
         none,
         [](auto& a) {
             a.SendEmail("hi", "a@b.c", "body");
             return std::string();
         },
         {R"(SendEmail("hi", "a@b.c", "body"))"},
         ""},
        {"native key/values",
         text("GetKeyValueFromNativeCode", "v1"),
         [](auto& a) {
             // The value read is the scripted "v1", not the "revive" just written: the double
             // keeps no store, so the row checks the two calls separately.
             a.SetKeyValue2NativeCode("rit_scene_describe", "revive");
             return Maybe(a.GetKeyValueFromNativeCode("rit_scene_describe"));
         },
         {R"(SetKeyValue2NativeCode("rit_scene_describe", "revive"))",
          R"(GetKeyValueFromNativeCode("rit_scene_describe"))"},
         "\"v1\""},
        {"native key without a value",
         text("GetKeyValueFromNativeCode", std::nullopt),
         [](auto& a) { return Maybe(a.GetKeyValueFromNativeCode("k")); },
         {R"(GetKeyValueFromNativeCode("k"))"},
         "none"},
        // Texts past the VM's own encoding (characters beyond U+FFFF) cross both ways intact.
        {"texts beyond the basic plane",
         text("GetKeyValueFromNativeCode", "赛车 \U0001F3CD"),
         [](auto& a) {
             // JNI's modified UTF-8 writes U+1F3CD as the surrogate pair D83C DFCD, three bytes
             // each, where standard UTF-8 uses four bytes in all. Passing the bytes through
             // unconverted would damage such texts, so the row sends them as arguments and also
             // receives one as an answer.
             a.SetKeyValue2NativeCode("名字", "\U0001F3CD\U0001F525");
             return Maybe(a.GetKeyValueFromNativeCode("k"));
         },
         {"SetKeyValue2NativeCode(\"名字\", \"\U0001F3CD\U0001F525\")", R"(GetKeyValueFromNativeCode("k"))"},
         "\"赛车 \U0001F3CD\""},
        {"a text that is not UTF-8",
         none,
         [](auto& a) {
             // The byte FF cannot occur in UTF-8. It is replaced by U+FFFD while its neighbours
             // survive. The literal is split because a hex escape takes every hex digit that
             // follows, and the letter b would be read as part of it.
             a.WriteText2Pasteboard(
                 "a\xff"
                 "b");
             return std::string();
         },
         {"WritePasteboard(\"a\uFFFDb\")"},
         ""},
        // The login ends by setting up the cross-promotion client with the device and the icon.
        {"login",
         none,
         [](auto& a) {
             // Called without a completion, which the bridge has to accept.
             a.Login();
             return std::string();
         },
         {"Login()", "GetDeviceInformation()",
          "SaveAppIcon2Png(\"" + (dir.path() / ZPApplication::kAppIconFile).string() + "\")"},
         ""},
        {"leaderboard",
         yes("IsLeaderboardSupported"),
         [](auto& a) {
             // 9000000000 does not fit in 32 bits, whose signed maximum is 2147483647, so the row
             // fails if the score is narrowed on its way to Java.
             a.ReportScoreToLeaderboard(9000000000LL, "best");
             // The show itself gives no answer; the result comes from IsLeaderboardSupported,
             // asked after it.
             return Flag(a.ShowLeaderboard());
         },
         {R"(ReportScoreToLeaderboard(9000000000, "best"))", "ShowLeaderboard()", "IsLeaderboardSupported()"},
         "true"},
        {"files and packages",
         none,
         [](auto& a) {
             a.WriteText2Pasteboard("CODE1");
             a.SaveAppIcon2Png("/data/appicon.png");
             a.InstallApk("/data/game.apk");
             return std::string();
         },
         {R"(WritePasteboard("CODE1"))", R"(SaveAppIcon2Png("/data/appicon.png"))",
          R"(InstallApk("/data/game.apk"))"},
         ""},
        {"cash-out",
         none,
         [](auto& a) {
             // The payment way crosses as its number, here 20001, followed by the amount. A null
             // completion is allowed.
             a.Withdraw(ZPApplication::WithdrawWay::zhifubao, 100, nullptr);
             return std::string();
         },
         {"Withdraw(20001, 100)"},
         ""},
        {"what stays on this side",
         none,
         [](auto& a) {
             // None of these may touch the Java class, as the empty record checks. The last
             // question is answered false even though true is passed in.
             a.ManuallyInitializeAds(ZPApplication::AdsType::ZP_GDTMOB_ADS);
             a.RegisterLocalNotification();
             a.AddLocalNotification("x", 5.f);
             a.ClearAllLocalNotifications();
             a.PresentStoreProductView("123");
             a.GotoAppSettings();
             return a.platform() + " " + a.hostPlatform() + " " +
                    Flag(a.NeedRequestAppTrackingTransparencyAuthorization(true));
         },
         {},
         "android app false"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Drops the scripted answers and recorded calls of the row before, so each row sees only
        // its own.
        UBridgeDouble::Reset();
        // The channel row in capitals leaves a cached value in the application. Without this line
        // the channel rows after it would answer from the cache and record no call.
        app->mChannel = ZPApplication::Channel::none;
        // Two rows turn this switch off and one turns off haptics; both are turned on again so
        // that the order of the rows does not matter.
        app->CanAdsByRemote = true;
        app->mIsTapticImpactOpened = true;
        c.script();
        // The action has to run before the record is taken, since TakeCalls also empties it.
        EXPECT_EQ(c.act(*app), c.answer);
        EXPECT_EQ(UBridgeDouble::TakeCalls(), c.calls);
    }
}

TEST_F(AndroidBridgeTest, CreationTakesTheActivityFirstAndReportsTheDevice) {
    // The fixture has already created an application, so it is destroyed and the record reset;
    // otherwise the calls made during creation could not be seen from the first one on.
    engine->DestroyImmediate(app->node());
    UBridgeDouble::Reset();
    // Scripted before the component is added, because the bridge is already used while it is being
    // created.
    UBridgeDouble::AnswerText("GetTag", "en_gp");
    app = engine->CreateNode()->AddComponent<jvmtest::AndroidApplication>();
    const Calls calls = UBridgeDouble::TakeCalls();
    // Two at least, so that front and back below are different calls; an assertion, since both
    // would be undefined on an empty list.
    ASSERT_GE(calls.size(), 2u);
    EXPECT_EQ(calls.front(), "GetAppActivity()");
    // A search from the end that may only match at position 0 is a test for a prefix. Only the
    // start of the report is compared, as the rest describes the device.
    EXPECT_EQ(calls.back().rfind(R"(AnalyticsCustom("host_system_info", "content#%#{)", 0), 0u)
        << calls.back();
    EXPECT_EQ(app->node()->name(), "__zpapplication__");
    EXPECT_TRUE(app->mJavaClassUBridge.hasActivity());
}

// Makes one Java method throw per row and checks that the caller gets a plain value for its type:
// false, no text, the channel none or an empty string. The error log must name the method and
// carry the exception's message.
TEST_F(AndroidBridgeTest, AJavaExceptionIsClearedLoggedAndAnsweredNeutrally) {
    struct Case {
        const char* method;
        std::function<std::string(AndroidApplication&)> act;
        std::string neutral;
    } cases[] = {
        {"IsNativeAdReady", [](auto& a) { return Flag(a.IsNativeAdReady()); }, "false"},
        {"GetKeyValueFromNativeCode", [](auto& a) { return Maybe(a.GetKeyValueFromNativeCode("k")); },
         "none"},
        {"GetChannel", [](auto& a) { return std::string(ZPApplication::ChannelName(a.channel())); }, "none"},
        {"GetTag", [](auto& a) { return a.appTag(); }, ""},
        {"ShowBanner",
         [](auto& a) {
             a.ShowBanner(false);
             return std::string();
         },
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.method);
        UBridgeDouble::Reset();
        UBridgeDouble::Throw(c.method, "native side broke");
        engine::LogCapture log;
        EXPECT_EQ(c.act(*app), c.neutral);
        EXPECT_TRUE(log.Contains(engine::LogLevel::Error, std::string("UBridge.") + c.method));
        EXPECT_TRUE(log.Contains("native side broke"));
        // Cleared: the next call goes through (a pending exception would stop the checked VM).
        app->HideBanner();
        const Calls calls = UBridgeDouble::TakeCalls();
        ASSERT_FALSE(calls.empty());
        // Looking at the last call is enough: HideBanner was made after the throw, and it is
        // recorded only if it really reached Java.
        EXPECT_EQ(calls.back(), "HideBanner()");
    }
}

TEST_F(AndroidBridgeTest, TheActivityIsCalledByNameWithTheArgumentsTypes) {
    using V = ZPApplication::AnalyticsValue;
    // The activity's methods are found at run time by name and by the types of the JSON arguments.
    // The double writes these calls with the prefix "activity." to keep them apart from the static
    // ones.
    app->CallAndroid("JumpLeisureSubject", {});
    EXPECT_EQ(UBridgeDouble::TakeCalls(), Calls{"activity.JumpLeisureSubject()"});
    // The plain form ignores whatever the method answers.
    app->CallAndroid("Add", {V(1), V(2)});
    EXPECT_EQ(UBridgeDouble::TakeCalls(), Calls{"activity.Add(1, 2)"});

    // The template argument picks the type the answer is read as, while the values choose the Java
    // parameters. Each line covers another pair of types.
    EXPECT_EQ(app->CallAndroid<int>("Add", {V(2), V(3)}), 5);
    // Both the argument and its double, 10000000000, are beyond 32 bits, so a narrowing in either
    // direction would show.
    EXPECT_EQ(app->CallAndroid<int64_t>("Twice", {V(5000000000LL)}), 10000000000LL);
    EXPECT_DOUBLE_EQ(app->CallAndroid<double>("Half", {V(3.0)}), 1.5);
    EXPECT_TRUE(app->CallAndroid<bool>("Ready", {V(false)}));
    EXPECT_EQ(app->CallAndroid<std::string>("Greet", {V("rider")}), "hi rider");
    // A JSON null crosses as a Java null and the call is still made, as the record below shows;
    // the result is an empty text.
    EXPECT_EQ(app->CallAndroid<std::string>("Greet", {V(nullptr)}), "");
    EXPECT_EQ(UBridgeDouble::TakeCalls(),
              (Calls{"activity.Add(2, 3)", "activity.Twice(5000000000)", "activity.Half(3.0)",
                     "activity.Ready(false)", R"(activity.Greet("rider"))", "activity.Greet(null)"}));

    // No such method, the wrong argument types, a throw, an unreadable answer: the default, logged.
    struct Failure {
        const char* method;
        std::vector<V> args;
        // Tells the two stages of failure apart. A missing method or arguments that fit no
        // signature stop before the call, so nothing is recorded; a throw or an unreadable answer
        // comes after it, so the call is there.
        Calls calls;
    } failures[] = {
        {"NoSuchThing", {}, {}},           {"Add", {V("2"), V(3)}, {}},         {"Add", {V::array({1})}, {}},
        {"Fail", {}, {"activity.Fail()"}}, {"Thing", {}, {"activity.Thing()"}},
    };
    for (const Failure& f : failures) {
        SCOPED_TRACE(f.method);
        engine::LogCapture log;
        // Every failure gives 0, the default of int, so a caller cannot tell it from a real 0
        // except by the warning.
        EXPECT_EQ(app->CallAndroid<int>(f.method, f.args), 0);
        EXPECT_GT(log.Count(engine::LogLevel::Warning), 0u);
        EXPECT_EQ(UBridgeDouble::TakeCalls(), f.calls);
    }
}

TEST_F(AndroidBridgeTest, WithoutAnActivityItsCallsAnswerNothing) {
    engine->DestroyImmediate(app->node());
    UBridgeDouble::Reset();
    // Has to be set before the component is added, because the activity is fetched once during
    // creation.
    UBridgeDouble::NoActivity();
    engine::LogCapture log;
    app = engine->CreateNode()->AddComponent<jvmtest::AndroidApplication>();
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "GetAppActivity"));
    // Throws away the calls made during creation, so that the check below sees only what the two
    // activity calls caused.
    UBridgeDouble::TakeCalls();
    EXPECT_EQ(app->CallAndroid<int>("Add", {1, 2}), 0);
    app->CallAndroid("JumpLeisureSubject", {});
    EXPECT_TRUE(UBridgeDouble::TakeCalls().empty());
    // The class itself still answers.
    app->HideBanner();
    EXPECT_EQ(UBridgeDouble::TakeCalls(), Calls{"HideBanner()"});
}

// Takes the VM away for a moment and uses a separate bridge, so the fixture's application is not
// affected. Every kind of call must return its neutral value without crashing, even though Open
// has already failed.
TEST_F(AndroidBridgeTest, WithoutAJavaVmEveryCallAnswersNothing) {
    JavaVM* vm = JavaVm::Get();
    JavaVm::Set(nullptr);
    engine::LogCapture log;
    JavaBridge bridge;
    const bool opened = bridge.Open();
    const bool debug = bridge.CallBool(UBridgeMethod::IsDebug);
    const std::optional<std::string> tag = bridge.CallText(UBridgeMethod::GetTag);
    bridge.CallVoid(UBridgeMethod::Login);
    const nlohmann::json answer = bridge.CallActivity("Add", {1, 2});
    // The answers are collected first and the VM is put back before any check, so the shared
    // pointer is valid again for the checks and for whatever runs after the test.
    JavaVm::Set(vm);
    EXPECT_FALSE(opened);
    EXPECT_FALSE(debug);
    // No value at all, which differs from the empty string a native side could return.
    EXPECT_EQ(tag, std::nullopt);
    EXPECT_TRUE(answer.is_null());
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "no Java VM"));
    EXPECT_TRUE(UBridgeDouble::TakeCalls().empty());
}
