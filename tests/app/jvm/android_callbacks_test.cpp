// Callbacks of the native side: queued from any Java thread, delivered on the main thread in the next
// input phase, each raising its event with the verdict and the audio volume it sets.
#include <gtest/gtest.h>

#include <thread>

#include "engine/audio/audio_system.h"
#include "engine/core/log.h"
#include "jvm_fixture.h"

using jvmtest::AndroidBridgeTest;
using jvmtest::UBridgeDouble;

// The message must pass from a foreign thread to the main one through a queue. The handler records
// the text, the thread and the frame, and the checks then compare them with the state at the time
// of sending.
TEST_F(AndroidBridgeTest, ACallbackFromAJavaThreadArrivesOnTheMainThreadNextFrame) {
    std::vector<std::string> messages;
    std::thread::id deliveredOn;
    int64_t deliveredFrame = -1;
    app->onLoginSucceed.Subscribe([&](const std::string& msg) {
        messages.push_back(msg);
        deliveredOn = std::this_thread::get_id();
        deliveredFrame = engine->time().frameCount();
    });
    Frames(1);
    const int64_t sentIn = engine->time().frameCount();
    UBridgeDouble::CallbackFromThread("__zpapplication__", "callback_loginSucceed", "player-1");
    // Still empty after the send: the callback is only queued, and no handler has run yet.
    EXPECT_TRUE(messages.empty());
    Frames(1);
    EXPECT_EQ(messages, std::vector<std::string>{"player-1"});
    EXPECT_EQ(deliveredOn, std::this_thread::get_id());
    // Exactly one frame later: a callback sent in frame 10 is delivered in frame 11.
    EXPECT_EQ(deliveredFrame, sentIn + 1);
    // Further frames must not deliver the same message again, so a delivered entry has to leave
    // the queue.
    Frames(3);
    EXPECT_EQ(messages.size(), 1u);
}

TEST_F(AndroidBridgeTest, ACallbackSentInsideANativeCallWaitsForTheNextFrame) {
    // The double answers the login from its own thread before the call returns.
    UBridgeDouble::CallBackOn("Login", {"callback_loginFailed:no account"}, true);
    std::vector<std::pair<bool, std::string>> answers;
    app->Login([&](bool ok, const std::string& msg) { answers.emplace_back(ok, msg); });
    // The native answer already exists here, but Login must return before its completion runs. A
    // caller can therefore finish its own setup after the call without being re-entered.
    EXPECT_TRUE(answers.empty());
    Frames(1);
    ASSERT_EQ(answers.size(), 1u);
    // The part of the scripted callback after the colon arrives as the message, and the failure
    // callback turns into false.
    EXPECT_EQ(answers[0], std::make_pair(false, std::string("no account")));
}

TEST_F(AndroidBridgeTest, EachCallbackRaisesItsEvent) {
    std::vector<std::string> raised;
    // For events without a parameter. The name is captured by value as a pointer to a string
    // literal, which outlives the subscription; the list is captured by reference and must stay
    // alive while callbacks are delivered.
    auto on = [&](auto& event, const char* name) {
        event.Subscribe([&raised, name] { raised.push_back(name); });
    };
    // For events that carry a text. The text is joined to the name, so one string checks both:
    // "denied" sent to callback_loginFailed is recorded as "onLoginFailed:denied".
    auto onText = [&](auto& event, const char* name) {
        event.Subscribe(
            [&raised, name](const std::string& msg) { raised.push_back(std::string(name) + ":" + msg); });
    };
    onText(app->onLoginSucceed, "onLoginSucceed");
    onText(app->onLoginFailed, "onLoginFailed");
    on(app->onBannerWasShowed, "onBannerWasShowed");
    on(app->onBannerWasClicked, "onBannerWasClicked");
    on(app->onADWasClicked, "onADWasClicked");
    on(app->onDidShowAd, "onDidShowAd");
    on(app->onDidHideAd, "onDidHideAd");
    on(app->onDidCompleteAdRewards, "onDidCompleteAdRewards");
    on(app->onDidCompleteAdRewardsFailed, "onDidCompleteAdRewardsFailed");
    on(app->onRequestAppTrackingTransparencyAuthorization, "onRequestAppTrackingTransparencyAuthorization");
    on(app->onWithdrawSucceed, "onWithdrawSucceed");
    onText(app->onWithdrawFailed, "onWithdrawFailed");
    auto& audio = engine::AudioSystem::Of(*engine);

    struct Case {
        const char* callback;
        const char* text;
        std::string event;
        // Because it starts from true, only a change to false shows. Showing an ad and failing to
        // complete one both withdraw the verdict, while hiding the ad must leave it alone so that
        // it can still be read afterwards.
        bool verdict;  // HasGettedADRewards after it, starting from true
        // The starting value 0.5 lies between the two values that get set, so silence at 0, full
        // volume at 1 and an untouched listener can all be told apart.
        float volume;  // the listener's after it, starting from 0.5
        bool logged;
    } cases[] = {
        {"callback_loginSucceed", "ok", "onLoginSucceed:ok", true, 0.5f, true},
        {"callback_loginFailed", "denied", "onLoginFailed:denied", true, 0.5f, true},
        {"callback_bannerWasShowed", "ignored", "onBannerWasShowed", true, 0.5f, true},
        {"callback_bannerWasClicked", "", "onBannerWasClicked", true, 0.5f, true},
        {"callback_didCompleteAdWithTag", "", "onDidCompleteAdRewards", true, 0.5f, true},
        {"callback_didFailToCompleteAdWithTag", "", "onDidCompleteAdRewardsFailed", false, 0.5f, true},
        {"callback_didShowAdWithTag", "", "onDidShowAd", false, 0.f, true},
        {"callback_didHideAdWithTag", "", "onDidHideAd", true, 1.f, true},
        {"callback_didClickAdWithTag", "", "onADWasClicked", true, 0.5f, true},
        {"callback_request_att", "", "onRequestAppTrackingTransparencyAuthorization", true, 0.5f, false},
        {"callback_withdrawSucceed", "", "onWithdrawSucceed", true, 0.5f, true},
        {"callback_withdrawFailed", "no funds", "onWithdrawFailed:no funds", true, 0.5f, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.callback);
        raised.clear();
        // Verdict and volume are put back for each row, since the show row leaves false and 0 and
        // the hide row leaves 1.
        app->HasGettedADRewards = true;
        audio.SetListenerVolume(0.5f);
        engine::LogCapture log;
        Send(c.callback, c.text);
        Frames(1);
        // Comparing the whole list also proves that no other subscribed event was raised and that
        // this one came once. The text "ignored" sent with the banner callback does not appear, as
        // that event has no parameter.
        EXPECT_EQ(raised, std::vector<std::string>{c.event});
        EXPECT_EQ(app->HasGettedADRewards, c.verdict);
        EXPECT_FLOAT_EQ(audio.listenerVolume(), c.volume);
        EXPECT_EQ(log.Contains(std::string("NAV-") + c.callback), c.logged);
    }

    // Names the bridge does not know, or an object that is not the bridge: logged and dropped.
    raised.clear();
    engine::LogCapture log;
    Send("callback_nothing");
    UBridgeDouble::Callback("SomeOtherObject", "callback_loginSucceed", "x");
    Frames(1);
    EXPECT_TRUE(raised.empty());
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "callback_nothing"));
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "SomeOtherObject"));
}

// The first request gets a failure and then a success in the same frame. The failure answers it
// and uses up the completion, so the success that follows finds nobody waiting. A second request
// then shows that a new completion is accepted and that a success answers it with the text
// "succeed".
TEST_F(AndroidBridgeTest, CashOutAnswersOnceFromEitherCallback) {
    std::vector<std::pair<bool, std::string>> answers;
    auto record = [&](bool ok, const std::string& msg) { answers.emplace_back(ok, msg); };
    app->Withdraw(ZPApplication::WithdrawWay::weixin, 5, record);
    Send("callback_withdrawFailed", "limit");
    Send("callback_withdrawSucceed");
    Frames(1);
    app->Withdraw(ZPApplication::WithdrawWay::weixin, 5, record);
    Send("callback_withdrawSucceed");
    Frames(1);
    EXPECT_EQ(answers, (std::vector<std::pair<bool, std::string>>{{false, "limit"}, {true, "succeed"}}));
}
