// Event tracking on the loopback game API: which events go before a tracking id is known, the
// envelope, the tracking id, the heartbeat on the scaled game clock, the app-open report, and a
// whole run's log without a secret in it.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/services/device.h"
#include "sdk_fixture.h"

using engine::LogLevel;
using nlohmann::json;
using Quillarbor::ZPEvent;
using Quillarbor::ZPLocalData;
using Quillarbor::ZPSDK;
using sdktest::kAppKey;
using sdktest::SdkTest;
using testsupport::GameApiServer;

namespace {
constexpr const char* kEventPath = "/api/sdk/v1/event";
constexpr const char* kIntervalPath = "/api/game/v1/heartbeat/getinterval";

// What a report's callback heard: nothing, or whether it was sent.
struct Sent {
    int calls = 0;
    // Empty until the callback runs, so a report that was never answered can be told from one
    // answered with false.
    std::optional<bool> result;
    ZPSDK::TrackCallback Callback() {
        // The callback points back at this object, which therefore has to outlive the report.
        return [this](bool ok) {
            ++calls;
            result = ok;
        };
    }
};

class TrackingTest : public SdkTest {
protected:
    // Replaces the whole data file, so keys not passed here are absent. It has to come before
    // Started() to count for that run.
    void Installed(const json& file) { bridge->files[ZPLocalData::kFileName] = file.dump(); }
    // One report, waited for.
    Sent Track(const std::string& name) {
        Sent heard;
        Sdk().TrackEvent(ZPEvent(name), heard.Callback());
        // EXPECT and not ASSERT, because ASSERT returns without a value and can't be used in a
        // function that returns one. After a timeout the caller gets a Sent with zero calls.
        EXPECT_TRUE(Pump([&] { return heard.calls > 0; }));
        return heard;
    }
};
}  // namespace

TEST_F(TrackingTest, OnlyLaunchPhaseEventsGoBeforeATrackingIdIsKnown) {
    // Replies that bring no tracking id keep the installation without one.
    server.Script(kEventPath, 200, GameApiServer::Envelope(0, "ok", json::object()));
    ZPSDK& sdk = Started();
    // The refused names are near misses: another case, a trailing space, a longer name, one with
    // the last letter missing or added. The match is on the exact text, not a prefix.
    struct Case {
        const char* name;
        bool sent;
    } cases[] = {
        {"app_init", true},    {"app_open", true},       {"splash", true},      {"loading", true},
        {"enter_login", true}, {"enter_realname", true}, {"enter_game", true},  {"App_init", false},
        {"LOADING", false},    {"app_init ", false},     {"splash_end", false}, {"enter_gam", false},
        {"enter_gamf", false}, {"heartbeat", false},     {"", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine::LogCapture log;
        // Counted as a difference, because the start's own request and the earlier cases are
        // already in the list.
        const size_t before = sent.size();
        Sent heard;
        sdk.TrackEvent(ZPEvent(c.name), heard.Callback());
        // The wait ends as soon as an answer comes, so 3000 is only an upper bound. A dropped
        // report has no answer to wait for and gets a short limit of 5.
        Pump([&] { return heard.calls > 0; }, c.sent ? 3000 : 5);
        EXPECT_EQ(sent.size() - before, c.sent ? 1u : 0u);
        // Dropped reports are not answered at all.
        EXPECT_EQ(heard.calls, c.sent ? 1 : 0);
        // The warning must appear exactly when the report is dropped; a name that passes must not
        // log it even though the id is still unknown.
        EXPECT_EQ(log.Contains(LogLevel::Warning, "[ZP][ZPSDK] trackId is null "), !c.sent);
        if (c.sent) {
            EXPECT_TRUE(log.Contains(LogLevel::Warning, "[ZP]response trackId not found!"));
        }
    }
    EXPECT_EQ(sdk.trackId(), "");
}

TEST_F(TrackingTest, TheEnvelopeCarriesItsMembersInOrder) {
    // These three saved values come back in the envelope as user_id, account_id and uuid.
    Installed({{"ZP_TRACK_ID", "trk-77"}, {"ZP_LOGIN_UID", "acc-5"}, {"ZP_UUID", "uuid-5"}});
    bridge->native["zp_app_version"] = "2.3.4";
    ZPSDK& sdk = Started();
    Track("level_start");
    ZPEvent withParams("level_end");
    withParams.AddCallbackParams("level", "3");
    withParams.AddCallbackParams("result", "lost");
    // Adding a key a second time replaces its value: "level" ends as "4" and appears once in the
    // body.
    withParams.AddCallbackParams("level", "4");
    Sent heard;
    sdk.TrackEvent(withParams, heard.Callback());
    ASSERT_TRUE(Pump([&] { return heard.calls > 0; }));

    const auto bodies = SentTo(kEventPath);
    ASSERT_EQ(bodies.size(), 2u);
    // Plain json sorts its keys, so the ordered type is needed, and the comparison below is made
    // on the dumped text, where a member in the wrong place shows.
    const nlohmann::ordered_json expected = {
        {"event_name", "level_start"},
        {"callback_params", nullptr},
        {"appid", sdktest::kAppId},
        {"appkey", kAppKey},
        {"app_version", "2.3.4"},
        {"sdk_version", "4.0.1"},
        {"os_name", "js"},
        {"os_version", "IPhonePlayer"},
        {"device_type", "phone"},
        {"device_name", engine::Device::Of(engine())->model()},
        {"user_id", "trk-77"},
        {"uuid", "uuid-5"},
        {"created_at", std::to_string(sdktest::kNow)},
        {"environment", "production"},
        {"account_id", "acc-5"},
        {"mg_os", "ios"},
        {"open_id", ""},
        {"anonymous_open_id", ""},
    };
    EXPECT_EQ(bodies[0].dump(), expected.dump());
    EXPECT_EQ(bodies[1]["callback_params"].dump(), R"({"level":"4","result":"lost"})");
    EXPECT_EQ(server.requests(kEventPath)[0].Header("Content-Type"), "application/json");

    // Without a native version, and in debug mode.
    bridge->native.erase("zp_app_version");
    bridge->debugFlag = true;
    // The envelope is built without sending it: debug mode changes the base address, and the
    // contents are all that is checked here.
    const auto now = sdk.BuildEnvelope(ZPEvent("x"));
    EXPECT_EQ(now["app_version"], nullptr);
    EXPECT_EQ(now["environment"], "sandbox");
}

TEST_F(TrackingTest, TheFirstTrackingIdTheServerGivesStays) {
    // An empty reply means that nothing is scripted and the loopback server answers by itself. The
    // scripted successes have no "code" member, so a missing code counts as success.
    struct Case {
        const char* name;
        std::string reply;
        int status;
        std::string trackId;
        // True says that the server accepted the report, even if it gave no usable id: "" and null
        // both leave the id empty with result true. Without a data object the result is false.
        bool result;
        const char* warning;
    } cases[] = {
        {"given by the server", "", 200, "trk-1", true, nullptr},
        {"a number", R"({"data":{"user_id":90210}})", 200, "90210", true, nullptr},
        {"empty", R"({"data":{"user_id":""}})", 200, "", true, "[ZP]response trackId not found!"},
        {"null", R"({"data":{"user_id":null}})", 200, "", true, "[ZP]response trackId not found!"},
        {"success without data", R"({"code":0})", 200, "", false, "[ZP]track event error: "},
        {"data that is no object", R"({"data":"trk-9"})", 200, "", false, "[ZP]track event error: "},
        {"refused", R"({"code":3,"msg":"no"})", 200, "", false, "[ZP]track event error: no"},
        {"HTTP 500", "x", 500, "", false, "[ZP]track event error: "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Cleared before the restart, or the id saved by the case before would be loaded and kept,
        // whatever this reply says.
        bridge->files.clear();
        Restart();
        if (c.reply.empty())
            server.Unscript(kEventPath);
        else
            server.Script(kEventPath, c.status, c.reply);
        Started();
        // Opened after the start, so the warning has to come from the report itself.
        engine::LogCapture log;
        const Sent heard = Track("app_init");
        EXPECT_EQ(heard.calls, 1);
        EXPECT_EQ(heard.result, c.result);
        EXPECT_EQ(Sdk().trackId(), c.trackId);
        // The default makes a missing key equal to the empty id, so the cases without an id pass
        // whether or not the key was written.
        EXPECT_EQ(File().value("ZP_TRACK_ID", ""), c.trackId);
        if (c.warning) {
            EXPECT_TRUE(log.Contains(LogLevel::Warning, c.warning));
        }
    }
    // A later reply with another id changes nothing, also after a restart.
    bridge->files.clear();
    Restart();
    server.Unscript(kEventPath);
    Started();
    Track("app_init");
    // Taken from the SDK and not written out, since what matters is that this value survives the
    // other id, the restart and the next envelope.
    const std::string first = Sdk().trackId();
    ASSERT_FALSE(first.empty());
    server.Script(kEventPath, 200, R"({"data":{"user_id":"trk-other"}})");
    Track("app_init");
    EXPECT_EQ(Sdk().trackId(), first);
    Restart();
    Started();
    EXPECT_EQ(Sdk().trackId(), first);
    Track("level_start");
    EXPECT_EQ(SentTo(kEventPath).back()["user_id"], first);
}

TEST_F(TrackingTest, TheHeartbeatRunsAtTheServersIntervalOnTheGameClock) {
    // 20 seconds is the fallback for any reply without a whole number above zero. 4294967326 is
    // 2^32 + 30: cut to 32 bits it would pass for 30, so 20 here shows that the range is checked
    // first.
    struct Case {
        const char* name;
        std::string reply;
        int status;
        int seconds;
    } cases[] = {
        {"the number 30", R"({"data":{"interval":30}})", 200, 30},
        {"the text 30", R"({"data":{"interval":"30"}})", 200, 30},
        {"not whole", R"({"data":{"interval":30.5}})", 200, 20},
        {"not a number", R"({"data":{"interval":"soon"}})", 200, 20},
        {"zero", R"({"data":{"interval":0}})", 200, 20},
        {"below zero", R"({"data":{"interval":"-5"}})", 200, 20},
        {"past 32 bits", R"({"data":{"interval":4294967326}})", 200, 20},
        {"missing", R"({"data":{}})", 200, 20},
        {"success without data", R"({"code":0})", 200, 20},
        {"refused", R"({"code":9,"msg":"no"})", 200, 20},
        {"HTTP 503", "x", 503, 20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        bridge->files.clear();
        // Without a tracking id the heartbeats would be dropped and there would be nothing to
        // count.
        Installed({{"ZP_TRACK_ID", "trk-3"}});
        // The counts below are per case, so the requests of the case before must be gone.
        sent.clear();
        Restart();
        // Scripted before Started(), because the interval is asked for during the start.
        server.Script(kIntervalPath, c.status, c.reply);
        ZPSDK& sdk = Started();
        EXPECT_EQ(sdk.heartInterval(), c.seconds);
        // The first one interval after the start, then one per interval.
        Seconds(c.seconds - 0.5);
        EXPECT_EQ(EventsSent("heartbeat"), 0);
        Seconds(1);
        EXPECT_EQ(EventsSent("heartbeat"), 1);
        Seconds(c.seconds);
        EXPECT_EQ(EventsSent("heartbeat"), 2);
    }
    ASSERT_FALSE(SentTo(kEventPath).empty());
    EXPECT_EQ(SentTo(kEventPath).back()["callback_params"], nullptr);
}

TEST_F(TrackingTest, AFrozenGameSendsNoHeartbeat) {
    Installed({{"ZP_TRACK_ID", "trk-3"}});
    Restart();
    server.Script(kIntervalPath, 200, R"({"data":{"interval":30}})");
    Started();
    engine().time().SetTimeScale(0);
    // At normal speed 300 seconds would hold ten intervals of 30.
    Seconds(300);
    EXPECT_EQ(EventsSent("heartbeat"), 0);
    // Half speed: half as many.
    engine().time().SetTimeScale(0.5f);
    // At half speed 59 seconds move the game clock by 29.5, still short of 30; the 2 seconds below
    // bring it to 30.5 and the first heartbeat goes.
    Seconds(59);
    EXPECT_EQ(EventsSent("heartbeat"), 0);
    Seconds(2);
    EXPECT_EQ(EventsSent("heartbeat"), 1);
}

TEST_F(TrackingTest, NoHeartbeatGoesBeforeATrackingIdIsKnown) {
    server.Script(kIntervalPath, 200, R"({"data":{"interval":30}})");
    ZPSDK& sdk = Started();
    engine::LogCapture log;
    // The beat due at 30 comes up and is dropped with the warning, but the timer keeps running, so
    // the next one at 60 needs no new start.
    Seconds(30.5);
    EXPECT_EQ(EventsSent("heartbeat"), 0);
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "[ZP][ZPSDK] trackId is null "));
    Track("app_init");
    ASSERT_EQ(sdk.trackId(), "trk-1");
    // By now an id is known, so of the two beats due so far only the second is sent.
    Seconds(30);
    ASSERT_EQ(EventsSent("heartbeat"), 1);
    const auto bodies = SentTo(kEventPath);
    EXPECT_EQ(bodies.back()["user_id"], "trk-1");
}

TEST_F(TrackingTest, AppOpenIsSentOnceAndItsOpenIdsStay) {
    ZPSDK& sdk = Started();
    engine::LogCapture log;
    sdk.SendAppOpenEvent("open-1", "anon-1", R"({"scene":1001})");
    // This call takes no callback, so the log line about the result is the sign that the report
    // was answered.
    ASSERT_TRUE(Pump([&] { return log.Contains("app_open event send result"); }));
    sdk.SendAppOpenEvent("open-2", "anon-2", "{}");
    // Pumped to its limit so that a second app_open, if one were sent, would be seen by the count.
    Pump([] { return false; }, 20);
    EXPECT_EQ(EventsSent("app_open"), 1);
    EXPECT_TRUE(log.Contains(LogLevel::Info, "[ZP]***App Open***"));
    EXPECT_TRUE(log.Contains(LogLevel::Info, "[ZP]app_open event send result: True"));
    const auto open = SentTo(kEventPath).back();
    // The launch options travel as text, not as a nested object, which is why their quotes are
    // escaped.
    EXPECT_EQ(open["callback_params"].dump(),
              R"({"launch_platform":"ombrel","launch_options":"{\"scene\":1001}"})");
    EXPECT_EQ(open["open_id"], "open-1");

    // The ids of the first call stay with later events; had the ignored second call stored its
    // own, open-2 and anon-2 would appear here.
    Track("level_start");
    const auto later = SentTo(kEventPath).back();
    EXPECT_EQ(later["open_id"], "open-1");
    EXPECT_EQ(later["anonymous_open_id"], "anon-1");
}

// A whole run in debug mode, where the web layer logs every body: a migrated token, tracking, a
// login, a token login, a binding, heartbeats and a refused login leave no secret in the log.
TEST_F(TrackingTest, AWholeRunLogsNoSecret) {
    // Opened before the restart, so that the lines written while the token is moved out of the
    // file are searched as well.
    engine::LogCapture log;
    // In debug mode the SDK talks to the test address, so that address is pointed at the loopback
    // server.
    testApi = server.Base();
    bridge->debugFlag = true;
    Installed({{"ZP_LOGIN_TOKEN", "file-tok-8c1"}});
    Restart();
    server.AcceptToken("file-tok-8c1");
    server.Script(kIntervalPath, 200, R"({"data":{"interval":5}})");
    ZPSDK& sdk = Started();
    sdk.SendAppOpenEvent("open-1", "anon-1", "{}");
    int done = 0;
    // A generic lambda, because the logins pass a response object and the bind passes a text. Both
    // callbacks raise the same counter, so the waits need just an answer of either kind.
    auto ok = [&](const auto&) { ++done; };
    auto fail = [&](int64_t, const std::string&) { ++done; };
    sdk.LoginByThird("open-1", "anon-1", "tarnwick", "app", ok, fail);
    // The first login is finished before the next two calls, so that they carry the token it
    // brought.
    ASSERT_TRUE(Pump([&] { return done == 1; }));
    sdk.TokenLogin(ok, fail);
    sdk.BindOpenId("login-open-9", ok, fail);
    ASSERT_TRUE(Pump([&] { return done == 3; }));
    // With an interval of 5 seconds, 11 seconds hold the beats at 5 and 10, the two asked for
    // below.
    Seconds(11);
    // With another key on the server the signature no longer matches, so the log also has to stay
    // free of secrets on the refused path.
    server.ExpectApp(sdktest::kAppId, "another-key");
    sdk.LoginByThird("open-1", "anon-1", "tarnwick", "app", ok, fail);
    ASSERT_TRUE(Pump([&] { return done == 4; }));
    Pump([] { return false; }, 30);

    ASSERT_GE(EventsSent("heartbeat"), 2);
    // A guard against an empty proof: if the debug lines had not been written, finding no secret
    // in the log would mean nothing.
    EXPECT_TRUE(log.Contains(LogLevel::Info, "[ZP][>] create : ")) << "the debug lines were written";
    std::vector<std::string> secrets = {kAppKey, GameApiServer::kLoginToken, GameApiServer::kSessionId,
                                        "file-tok-8c1"};
    // The signatures differ from run to run, so they are collected from the requests the server
    // received. Parsing with exceptions off gives a value that is no object for a body that isn't
    // JSON, and such a request is passed over.
    for (const auto& r : server.requests())
        if (auto body = json::parse(r.body, nullptr, false); body.is_object() && body.contains("sign"))
            secrets.push_back(body["sign"]);
    // Four fixed secrets and at least four signatures, so the search can't pass merely because no
    // signature was collected.
    ASSERT_GE(secrets.size(), 8u);
    for (const auto& record : log.records())
        for (const std::string& secret : secrets)
            EXPECT_EQ(record.message.find(secret), std::string::npos) << record.message;
}
