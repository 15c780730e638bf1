// The two ad flows that wait for native callbacks, for each order the native side may choose, and the
// analytics text the native side receives.
#include <gtest/gtest.h>

#include <regex>

#include <nlohmann/json.hpp>

#include "app/online_time.h"
#include "engine/core/log.h"
#include "jvm_fixture.h"

using jvmtest::AndroidBridgeTest;
using jvmtest::UBridgeDouble;
using Calls = std::vector<std::string>;

namespace {

struct Step {
    double at;  // real seconds after the request
    const char* callback;
};

struct Answer {
    bool value;
    double at;  // real seconds after the request
};

}  // namespace

class RewardedFlowTest : public AndroidBridgeTest {
protected:
    std::vector<Answer> answers;

    // Requests a rewarded video, plays the callbacks at their times and runs 5 s more.
    void Play(const std::vector<Step>& steps) {
        const double start = RealNow();
        app->ShowIncentivizedAdForTag("revive", [this, start](bool ok) {
            answers.push_back({ok, RealNow() - start});
        });
        size_t next = 0;
        while (RealNow() - start < 5.0 + (steps.empty() ? 0 : steps.back().at)) {
            while (next < steps.size() && RealNow() - start >= steps[next].at - 1e-9)
                Send(steps[next++].callback);
            Frames(1);
        }
    }
};

TEST_F(RewardedFlowTest, TheVerdictComesForEachOrderOfCallbacks) {
    struct Case {
        const char* name;
        float timeScale;
        bool earlierSuccess;  // a paid ad just before this one
        std::vector<Step> steps;
        bool value;
        double at;
    } cases[] = {
        {"shown, reward, hidden",
         1.f,
         false,
         {{0.1, "callback_didShowAdWithTag"},
          {0.5, "callback_didCompleteAdWithTag"},
          {0.6, "callback_didHideAdWithTag"}},
         true,
         0.6},
        {"shown, hidden, reward 1 s later",
         1.f,
         false,
         {{0.1, "callback_didShowAdWithTag"},
          {0.5, "callback_didHideAdWithTag"},
          {1.5, "callback_didCompleteAdWithTag"}},
         true,
         1.5},
        // The revive panels ask with the world frozen: the wait runs on real time.
        {"shown, hidden, nothing, at time scale 0",
         0.f,
         false,
         {{0.1, "callback_didShowAdWithTag"}, {0.5, "callback_didHideAdWithTag"}},
         false,
         2.5},
        {"refused, hidden",
         1.f,
         false,
         {{0.1, "callback_didShowAdWithTag"},
          {0.4, "callback_didFailToCompleteAdWithTag"},
          {0.6, "callback_didHideAdWithTag"}},
         false,
         0.6},
        // A show that failed: no "shown" clears the verdict, the request itself must.
        {"hidden without shown after a success", 1.f, true, {{0.2, "callback_didHideAdWithTag"}}, false, 2.2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        answers.clear();
        engine->time().SetTimeScale(1.f);
        if (c.earlierSuccess) {
            Play({{0.1, "callback_didShowAdWithTag"},
                  {0.2, "callback_didCompleteAdWithTag"},
                  {0.3, "callback_didHideAdWithTag"}});
            ASSERT_EQ(answers.size(), 1u);
            ASSERT_TRUE(answers[0].value);
            answers.clear();
        }
        UBridgeDouble::TakeCalls();
        engine->time().SetTimeScale(c.timeScale);
        Play(c.steps);
        // The show is the only ad call (the play-time report may come in between).
        Calls shows;
        for (const std::string& call : UBridgeDouble::TakeCalls())
            if (call.find("Incentivized") != std::string::npos) shows.push_back(call);
        EXPECT_EQ(shows, Calls{R"(ShowIncentivizedAdForTag("revive"))"});
        ASSERT_EQ(answers.size(), 1u);
        EXPECT_EQ(answers[0].value, c.value);
        // A callback reaches the flow in the frame after it was sent.
        EXPECT_NEAR(answers[0].at, c.at, 2.5 / 60);
        // News after the answer changes nothing.
        Send("callback_didCompleteAdWithTag");
        Send("callback_didHideAdWithTag");
        Frames(200);
        EXPECT_EQ(answers.size(), 1u);
    }
    engine->time().SetTimeScale(1.f);
}

TEST_F(RewardedFlowTest, ASecondRequestAnswersTheFirstFalse) {
    std::vector<std::pair<int, bool>> got;
    app->ShowIncentivizedAd([&](bool ok) { got.emplace_back(1, ok); });
    Send("callback_didShowAdWithTag");
    Frames(2);
    app->ShowIncentivizedAd([&](bool ok) { got.emplace_back(2, ok); }, 3.f);
    EXPECT_EQ(got, (std::vector<std::pair<int, bool>>{{1, false}}));
    Send("callback_didShowAdWithTag");
    Send("callback_didCompleteAdWithTag");
    Send("callback_didHideAdWithTag");
    Frames(2);
    EXPECT_EQ(got, (std::vector<std::pair<int, bool>>{{1, false}, {2, true}}));
    EXPECT_EQ(UBridgeDouble::TakeCalls(), (Calls{R"(ShowIncentivizedAdForTag("Incentivized"))",
                                                 R"(ShowIncentivizedAdForTag("Incentivized"))"}));

    // The same while the first waits for its verdict after the hide.
    got.clear();
    app->ShowIncentivizedAd([&](bool ok) { got.emplace_back(1, ok); });
    Send("callback_didHideAdWithTag");
    Frames(2);
    app->ShowIncentivizedAd([&](bool ok) { got.emplace_back(2, ok); });
    Frames(200);
    EXPECT_EQ(got, (std::vector<std::pair<int, bool>>{{1, false}}));
}

TEST_F(AndroidBridgeTest, TheInterstitialSaysWhetherAnAdWasShown) {
    std::vector<bool> shown;
    auto record = [&](bool s) { shown.push_back(s); };
    // No ad: answered at once, nothing shown.
    app->ShowInterstitialAd(record);
    EXPECT_EQ(shown, std::vector<bool>{false});
    EXPECT_EQ(UBridgeDouble::TakeCalls(), Calls{R"(IsInterstitialAdAvailableForTag("Interstitial"))"});

    shown.clear();
    UBridgeDouble::AnswerBool("IsInterstitialAdAvailableForTag", true);
    UBridgeDouble::CallBackOn("ShowInterstitialAdForTag",
                              {"callback_didShowAdWithTag", "callback_didHideAdWithTag"}, true);
    app->ShowInterstitialAdForTag("level_end", record);
    EXPECT_TRUE(shown.empty());
    EXPECT_EQ(UBridgeDouble::TakeCalls(), (Calls{R"(IsInterstitialAdAvailableForTag("level_end"))",
                                                 R"(ShowInterstitialAdForTag("level_end"))"}));
    Frames(1);
    EXPECT_EQ(shown, std::vector<bool>{true});
    // A later hide (of another ad) does not answer again.
    Send("callback_didHideAdWithTag");
    Frames(1);
    EXPECT_EQ(shown, std::vector<bool>{true});

    // A completion that takes nothing is accepted, and so is none; a show replaced by a newer one
    // still answers once (not shown, from what the bridge can know).
    int plain = 0;
    app->ShowInterstitialAd([&] { ++plain; });
    app->ShowInterstitialAd(record);
    EXPECT_EQ(plain, 1);
    Frames(1);
    EXPECT_EQ(shown, (std::vector<bool>{true, true}));
    app->ShowInterstitialAd(nullptr);
    Frames(1);
    EXPECT_EQ(plain, 1);

    // With the ads switch off there is no ad, without asking the native side.
    UBridgeDouble::TakeCalls();
    app->CanAdsByRemote = false;
    shown.clear();
    app->ShowInterstitialAd(record);
    EXPECT_EQ(shown, std::vector<bool>{false});
    EXPECT_TRUE(UBridgeDouble::TakeCalls().empty());
}

TEST_F(AndroidBridgeTest, AnalyticsParametersReachTheNativeSideAsOneText) {
    using P = ZPApplication::AnalyticsParams;
    P ordered = P::object();
    ordered["a"] = 1;
    ordered["b"] = "x";
    P kinds = P::object();
    kinds["f"] = 1.5;
    kinds["n"] = nullptr;
    kinds["neg"] = -7;
    kinds["t"] = false;
    P separated = P::object();
    separated["level#%#"] = "x#%#y";
    P doubled = P::object();
    doubled["k"] = "#%#%#";
    struct Case {
        const char* name;
        std::function<void()> send;
        Calls calls;
        bool warned;
    } cases[] = {
        {"a = 1 then b = x",
         [&] { app->AnalyticsCustom("ev", ordered); },
         {R"(AnalyticsCustom("ev", "a#%#1#%#b#%#x"))"},
         false},
        {"an empty map",
         [&] { app->AnalyticsCustom("ev", P::object()); },
         {R"(AnalyticsCustom("ev", ""))"},
         false},
        {"no map", [&] { app->AnalyticsCustom("ev"); }, {R"(AnalyticsCustom("ev", null))"}, false},
        {"one key and value",
         [&] { app->AnalyticsCustom("ev", "ok", true); },
         {R"(AnalyticsCustom("ev", "ok#%#True"))"},
         false},
        {"value kinds",
         [&] { app->AnalyticsCustom("ev", kinds); },
         {R"(AnalyticsCustom("ev", "f#%#1.5#%#n#%##%#neg#%#-7#%#t#%#False"))"},
         false},
        {"the token form",
         [&] { app->AnalyticsCustomWithEventToken("level_2th", "ab12cd"); },
         {R"(AnalyticsCustom("level_2th", null))", R"(AnalyticsCustomWithEventToken("level_2th", "ab12cd"))"},
         false},
        {"a separator in a key and a value",
         [&] { app->AnalyticsCustom("ev", separated); },
         {R"(AnalyticsCustom("ev", "level#_##%#x#_#y"))"},
         true},
        {"separators run together",
         [&] { app->AnalyticsCustom("ev", doubled); },
         {R"(AnalyticsCustom("ev", "k#%##_#_#"))"},
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UBridgeDouble::TakeCalls();
        engine::LogCapture log;
        c.send();
        EXPECT_EQ(UBridgeDouble::TakeCalls(), c.calls);
        EXPECT_EQ(log.Contains(engine::LogLevel::Warning, "separator"), c.warned);
    }
}

TEST_F(AndroidBridgeTest, ThePlayTimeReportReadsTimeAppTagAndAbtInOrder) {
    UBridgeDouble::AnswerText("GetTag", "en_gp");
    Seconds(30.5);
    Calls reports;
    for (const std::string& call : UBridgeDouble::TakeCalls())
        if (call.find("Event_GameRunTime") != std::string::npos) reports.push_back(call);
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_TRUE(std::regex_match(
        reports[0],
        std::regex(
            R"(AnalyticsCustom\("Event_GameRunTime", "time#%#(29\.9\d*|30(\.0\d*)?)#%#AppTag#%#en_gp#%#ABT#%#v1\.2\.3\.\d"\))")))
        << reports[0];
}
