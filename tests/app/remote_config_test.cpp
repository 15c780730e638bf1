// The remote configuration against the loopback server on the stepped clock: the request as sent,
// the doubling retries, time-outs, answers that are no object, the ads and game_run switches, and a
// subscriber that throws.
#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>

#include "app/zp_application_standalone_imp.h"
#include "bridge_fixture.h"
#include "engine/core/log.h"

using apptest::Answer;
using apptest::BridgeTest;
using apptest::RecordingApplication;
using engine::LogLevel;

namespace {

// The path ends in the bundle identifier; the tests append the query with the edition tag.
constexpr const char* kPath = "/api/game/v1/config/cloudconfig/org.test.moto";

}  // namespace

// The tag comes from the stored app_tag, which is set before the application starts because the
// creation step sends the request.
TEST_F(BridgeTest, TheRequestIsOneBareGetOfTheBundleAndTheEditionTag) {
    Script({{200, R"({"ads": true})"}});
    StartRun([](engine::KeyValueStore& s) { s.SetString("app_tag", "en_gp"); });
    StartApp();
    // Sent by the creation step, answered in a later frame only.
    EXPECT_EQ(http().pendingCount(), 1u);
    EXPECT_EQ(completed + failed + errors, 0);
    ASSERT_TRUE(Outcome());
    EXPECT_EQ(completed, 1);

    ASSERT_EQ(targets().size(), 1u);
    EXPECT_EQ(targets()[0], std::string(kPath) + "?tag=en_gp");
    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "GET");
    EXPECT_TRUE(requests[0].body.empty());
    // Only Host may appear, so a header added by the HTTP client itself also fails the test.
    for (const auto& [name, value] : requests[0].headers)
        EXPECT_EQ(name, "Host") << "a header of our own: " << name << ": " << value;
}

// The characters &, = and # must arrive as %26, %3D and %23. Left bare, the & would start a second
// tag parameter and everything from # on would count as a fragment and not be sent.
TEST_F(BridgeTest, AnEditionTagThatIsNoPlainWordCannotReshapeTheQuery) {
    StartRun([](engine::KeyValueStore& s) { s.SetString("app_tag", "en_gp&tag=cn_ios#x"); });
    StartApp();
    ASSERT_TRUE(Outcome());
    ASSERT_EQ(targets().size(), 1u);
    EXPECT_EQ(targets()[0], std::string(kPath) + "?tag=en_gp%26tag%3Dcn_ios%23x");
}

// The one scripted 500 has to serve all attempts. Each round waits for a failure, checks that
// nothing is sent at once, then steps frames until the next request is pending and measures the
// wait.
TEST_F(BridgeTest, FailedAttemptsAreRetriedAfterTwoFourEightSixteenAndThirtyTwoSeconds) {
    Script({{500, "{}"}});
    engine::LogCapture log;
    StartRun();
    StartApp();
    // The retry is already scheduled when the failure's subscribers hear of it.
    std::vector<bool> retryScheduledAtEvent;
    std::vector<double> failedAt;
    app->onGetRemoteParamsFailed.Subscribe([&] {
        // Recorded inside the event, since checking after Outcome() would not show whether the
        // retry was scheduled before or after the subscribers ran.
        retryScheduledAtEvent.push_back(app->IsInvoking("RequestRemoteParams"));
        failedAt.push_back(Now());
    });

    const int delays[] = {2, 4, 8, 16, 32};
    for (int i = 0; i < 5; ++i) {
        ASSERT_TRUE(Outcome()) << "attempt " << i + 1;
        ASSERT_EQ(failed, i + 1);
        EXPECT_EQ(http().pendingCount(), 0u);
        // The next attempt goes out once the delay has passed on the scaled clock, not before.
        while (http().pendingCount() == 0 && Now() < failedAt.back() + delays[i] + 1)
            Frames(1);
        ASSERT_EQ(http().pendingCount(), 1u) << "no retry after failure " << i + 1;
        const double waited = Now() - failedAt.back();
        // The small margin below absorbs rounding in the summed frame times; the two frames above
        // allow for a retry that fires on the first frame past its delay.
        EXPECT_GE(waited, delays[i] - 1e-6) << "failure " << i + 1;
        EXPECT_LT(waited, delays[i] + 2 * testsupport::kFrame) << "failure " << i + 1;
    }
    EXPECT_EQ(retryScheduledAtEvent, std::vector<bool>(5, true));
    EXPECT_TRUE(log.Contains(LogLevel::Warning,
                             "failed to get cloud data org.test.moto?tag=, retry after 32 seconds"));
    // The sixth request is pending but has not failed, so 64 is not in the log yet, while the
    // field below already holds it as the next delay: 2, 4, 8, 16, 32, 64.
    EXPECT_FALSE(log.Contains("retry after 64 seconds"));
    EXPECT_EQ(app->mNextRequestRemoteParamsTime, 64);
    EXPECT_TRUE(app->CanAdsByRemote);
    EXPECT_EQ(app->GetRemoteOriginalJsonData(), nullptr);
    EXPECT_EQ(completed + errors, 0);
}

// At time scale 0 ten seconds of frames go by without the 2 second retry; back at scale 1 it goes
// out and takes the second answer.
TEST_F(BridgeTest, TheRetryWaitsOnScaledTime) {
    Script({{500, "{}"}, {200, "{}"}});
    StartRun();
    StartApp();
    ASSERT_TRUE(Outcome());
    engine->time().SetTimeScale(0.f);
    Seconds(10);
    EXPECT_EQ(targets().size(), 1u);
    EXPECT_EQ(http().pendingCount(), 0u);
    engine->time().SetTimeScale(1.f);
    ASSERT_TRUE(Outcome());
    EXPECT_EQ(completed, 1);
}

// The first answer is held back by its third field, so the 0.3 second limit runs out first.
TEST_F(BridgeTest, ARequestHeldPastItsTimeOutFailsAndIsRetried) {
    Script({{200, R"({"ads": false})", true}, {200, R"({"ads": false})"}});
    RecordingApplication::nextTimeoutSeconds = 0.3;
    StartRun();
    StartApp();
    ASSERT_TRUE(Outcome());
    EXPECT_EQ(failed, 1);
    EXPECT_TRUE(app->IsInvoking("RequestRemoteParams"));
    // Lets the held answer go while the retry is waiting. It must not count any more: one
    // completion and two requests are expected in the end.
    server.Release();
    ASSERT_TRUE(Outcome());
    EXPECT_EQ(completed, 1);
    EXPECT_FALSE(app->CanAdsByRemote);
    EXPECT_EQ(targets().size(), 2u);
}

// The status decides first: a 500 is a failure with a retry even though its body is valid JSON. A
// 200 whose body is no object is a parse error, after which nothing is asked again.
TEST_F(BridgeTest, AnswersThatAreNoJsonObjectAreOneParseErrorAndNoRetry) {
    struct Case {
        const char* name;
        Answer answer;
        bool failure;  // else a parse error
    } cases[] = {
        {"server error", {500, R"({"ads": false})"}, true},
        {"not JSON", {200, "<html>busy</html>"}, false},
        {"cut short", {200, R"({"ads": fal)"}, false},
        {"an array", {200, R"([{"ads": false}])"}, false},
        {"a number", {200, "5"}, false},
        {"null", {200, "null"}, false},
        {"empty", {200, ""}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Script({c.answer});
        engine::LogCapture log;
        StartRun();
        StartApp();
        ASSERT_TRUE(Outcome());
        EXPECT_EQ(failed, c.failure ? 1 : 0);
        EXPECT_EQ(errors, c.failure ? 0 : 1);
        EXPECT_EQ(completed, 0);
        EXPECT_EQ(app->IsInvoking("RequestRemoteParams"), c.failure);
        EXPECT_EQ(log.Contains(LogLevel::Error, "cloud data parse error:"), !c.failure);
        EXPECT_EQ(app->GetRemoteOriginalJsonData(), nullptr);
        // Some of these bodies say that ads are off, yet neither a failed request nor an array may
        // move the switch.
        EXPECT_TRUE(app->CanAdsByRemote);
        if (!c.failure) {
            const size_t sent = targets().size();
            // Longer than all the delays of the retry test together, 2 + 4 + 8 + 16 + 32 = 62
            // seconds, so a retry at any of those steps would show.
            Seconds(70);
            EXPECT_EQ(targets().size(), sent) << "retried after a parse error";
            EXPECT_EQ(errors, 1);
        }
        StopRun();
        server.Release();
    }
}

// Only the boolean false turns ads off; the text "false", the number 0 and a missing key leave
// them on.
TEST_F(BridgeTest, TheAdsSwitchTakesOnlyABoolean) {
    struct Case {
        const char* body;
        bool ads;
    } cases[] = {
        {R"({"ads": false})", false},
        {R"({"ads": "false"})", true},
        {R"({"ads": 0})", true},
        {R"({"ads": true})", true},
        {R"({})", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        Script({{200, c.body}});
        StartRun();
        StartApp();
        ASSERT_TRUE(Outcome());
        EXPECT_EQ(completed, 1);
        EXPECT_EQ(app->CanAdsByRemote, c.ads);
        // The same key read as a float gives the default, since no body here holds a fraction.
        EXPECT_FLOAT_EQ(app->GetRemoteFloat("ads", 0.5f), 0.5f);
        // A retry turns the switch back on until its answer is in.
        app->RequestRemoteParams();
        EXPECT_TRUE(app->CanAdsByRemote);
        ASSERT_TRUE(Outcome());
        EXPECT_EQ(app->CanAdsByRemote, c.ads);
        StopRun();
    }
}

TEST_F(BridgeTest, GameRunOffQuitsAfterTheCompletionEvent) {
    Script({{200, R"({"game_run": false, "ads": false})"}});
    StartRun();
    StartApp();
    // Starts as true so that the test also fails if the subscriber is never called.
    bool quitAtCompletion = true;
    app->onGetRemoteParamsCompleted.Subscribe([&] { quitAtCompletion = engine->quitRequested(); });
    ASSERT_TRUE(Outcome());
    EXPECT_EQ(completed, 1);
    EXPECT_FALSE(quitAtCompletion);
    EXPECT_TRUE(engine->quitRequested());
    EXPECT_FALSE(app->CanAdsByRemote);
}

// The last body is an array, so it ends as a parse error and not as a completion; it must not quit
// the game either.
TEST_F(BridgeTest, GameRunThatIsNoFalseBooleanKeepsTheGameRunning) {
    for (const char* body :
         {R"({"game_run": true})", R"({"game_run": "false"})", R"({"game_run": 0})", "[false]"}) {
        SCOPED_TRACE(body);
        Script({{200, body}});
        StartRun();
        StartApp();
        ASSERT_TRUE(Outcome());
        // Two more frames give a late quit request the chance to show.
        Frames(2);
        EXPECT_FALSE(engine->quitRequested());
        StopRun();
    }
}

// The thrower subscribes before the second listener, so that one is reached only if the exception
// is caught for each subscriber. The exception must be logged as itself and not be taken for a
// parse error, which would raise errors.
TEST_F(BridgeTest, AThrowingSubscriberCostsNeitherTheDocumentNorTheOthers) {
    Script({{200, R"({"ads": false, "lastVersion": "2.0.0"})"}});
    engine::LogCapture log;
    StartRun();
    StartApp();
    bool laterHeard = false;
    app->onGetRemoteParamsCompleted.Subscribe([] { throw std::runtime_error("start-up broke"); });
    app->onGetRemoteParamsCompleted.Subscribe(
        [&] { laterHeard = app->GetRemoteOriginalJsonData() != nullptr; });
    ASSERT_TRUE(Outcome());
    Frames(2);
    EXPECT_EQ(completed, 1);
    EXPECT_TRUE(laterHeard);
    EXPECT_EQ(errors, 0);
    EXPECT_FALSE(log.Contains("cloud data parse error"));
    EXPECT_TRUE(log.Contains(LogLevel::Error, "start-up broke"));
    ASSERT_NE(app->GetRemoteOriginalJsonData(), nullptr);
    EXPECT_EQ(app->GetRemoteString("lastVersion", ""), "2.0.0");
    EXPECT_FALSE(app->CanAdsByRemote);
    EXPECT_FALSE(app->IsInvoking("RequestRemoteParams"));
}

TEST_F(BridgeTest, ALaterAnswerAppliesFromThenOn) {
    Script({{503, ""}, {200, R"({"ads": false})"}});
    StartRun();
    StartApp();
    ASSERT_TRUE(Outcome());
    EXPECT_TRUE(app->CanAdsByRemote);
    // No document is in yet, so this is the default passed in; after the second answer the same
    // call reads false.
    EXPECT_TRUE(app->GetRemoteBool("ads", true));
    ASSERT_TRUE(Outcome());
    EXPECT_EQ(completed, 1);
    EXPECT_FALSE(app->GetRemoteBool("ads", true));
    // Nothing of the answer is kept: the next start begins from the defaults.
    StartRun();
    Script({{503, ""}});
    StartApp();
    ASSERT_TRUE(Outcome());
    // A document kept from the first run would give false here.
    EXPECT_TRUE(app->GetRemoteBool("ads", true));
}

// No services are added to this engine, so the application finds no HTTP client.
class NoHttpClient : public testsupport::EngineTest {};

// The request fails at once, but the event waits for a later frame; otherwise a listener that
// subscribes right after AddComponent would miss it.
TEST_F(NoHttpClient, TheFailureStillComesOnALaterFrameAndIsRetried) {
    engine::LogCapture log;
    auto* app = engine.CreateNode()->AddComponent<ZPApplicationStandaloneImp>();
    int failed = 0;
    app->onGetRemoteParamsFailed.Subscribe([&] { ++failed; });
    EXPECT_EQ(failed, 0);
    Frames(2);
    EXPECT_EQ(failed, 1);
    EXPECT_TRUE(app->IsInvoking("RequestRemoteParams"));
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "retry after 2 seconds"));
    // Enough for the 2 second retry but not for the one 4 seconds after it, so exactly one more
    // failure is due.
    Seconds(2.1);
    EXPECT_EQ(failed, 2);
}
