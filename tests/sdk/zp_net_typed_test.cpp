// Typed and direct requests of the SDK's web layer against the loopback game API: the envelope
// table, records read by member name, callbacks that fault, and what goes out on the wire.
#include <gtest/gtest.h>

#include <stdexcept>

#include "net_fixture.h"
#include "sdk/zp_reply_reader.h"
#include "support/request_catcher.h"

using engine::LogLevel;
using Quillarbor::ZPNet;
using sdktest::NetTest;
using sdktest::Outcome;
using testsupport::GameApiServer;

namespace {
// A reply record as the SDK's records are written: members read by name, kinds checked.
struct Profile {
    // Optional, so an absent name can be told from an empty one; the other members fall back to
    // the defaults given here.
    std::optional<std::string> name;
    int32_t level = 0;
    bool adult = false;
    double expire = 0;
    // Object refuses data that is not a JSON object. Member leaves the field as it is when the
    // name is missing, and makes the request fail with -1 when the value is of the wrong kind.
    static Profile FromJson(const nlohmann::json& data) {
        const nlohmann::json& object = Quillarbor::ZPReplyReader::Object(data, "data");
        Profile p;
        Quillarbor::ZPReplyReader::Member(object, "name", p.name);
        Quillarbor::ZPReplyReader::Member(object, "level", p.level);
        Quillarbor::ZPReplyReader::Member(object, "adult", p.adult);
        Quillarbor::ZPReplyReader::Member(object, "expire", p.expire);
        return p;
    }
};
}  // namespace

TEST_F(NetTest, EnvelopeTable) {
    // Deep enough to run the stack out when the data is copied.
    const std::string deep =
        R"({"code":0,"data":{"a":)" + std::string(100000, '[') + std::string(100000, ']') + "}}";
    // A code that is missing, 0 or 200 means success, and another whole number fails with the
    // server's own code and msg. A reply that can't be read gives -1, and a transport failure
    // gives the HTTP status, or 0 without an answer. 4294967296 is 2 to the power of 32: cut down
    // to 32 bits it would become 0 and pass for success. The deep row points into the string
    // above, which must therefore outlive this table.
    struct Case {
        const char* name;
        int status;  // 0: nothing listens
        const char* reply;
        bool success;
        // Absent both when the reply has no data and when its data is null.
        std::optional<nlohmann::json> data;
        int64_t code;
        const char* message;  // exact, when given
        const char* logged;   // an error line that must be there, when given
    } cases[] = {
        {"EmptyObjectIsSuccessWithoutData", 200, "{}", true, std::nullopt, 0, nullptr, nullptr},
        {"NullDataIsAbsent", 200, R"({"code":0,"data":null})", true, std::nullopt, 0, nullptr, nullptr},
        {"Code200IsSuccess", 200, R"({"code":200,"msg":"ok","data":{"a":1}})", true, nlohmann::json{{"a", 1}},
         0, nullptr, nullptr},
        {"ServerCodeFails", 200, R"({"code":1,"msg":"x"})", false, std::nullopt, 1, "x",
         "server error : 1, x"},
        {"NotJson", 200, "<html>down</html>", false, std::nullopt, -1, nullptr, "server exception: "},
        {"NotAnObject", 200, "[1,2]", false, std::nullopt, -1, nullptr, "server exception: "},
        {"CodeAsText", 200, R"({"code":"0"})", false, std::nullopt, -1, nullptr, "server exception: "},
        {"CodeAsFraction", 200, R"({"code":0.5})", false, std::nullopt, -1, nullptr, "server exception: "},
        {"CodeAsBoolean", 200, R"({"code":true})", false, std::nullopt, -1, nullptr, "server exception: "},
        {"CodePast32Bits", 200, R"({"code":4294967296})", false, std::nullopt, -1, nullptr,
         "server exception: "},
        {"MsgAsNumber", 200, R"({"code":0,"msg":5})", false, std::nullopt, -1, nullptr, "server exception: "},
        {"NestedTooDeep", 200, deep.c_str(), false, std::nullopt, -1, nullptr, "nested more than"},
        {"HttpErrorStatus", 500, "boom", false, std::nullopt, 500, nullptr, "connect error : "},
        {"NoServer", 0, "", false, std::nullopt, 0, nullptr, "connect error : "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The row's name becomes part of the path, so a scripted reply can't answer another row's
        // request.
        const std::string path = std::string("/api/game/v1/case/") + c.name;
        if (c.status) server.Script(path, c.status, c.reply);
        engine::LogCapture log;
        Outcome<nlohmann::json> out;
        // Status 0 goes to an address where nothing listens; such a row has no script, as its
        // request never reaches the server.
        Post(out, c.status ? server.Url(path) : NoServer(path));
        EXPECT_EQ(out.calls(), 1);
        EXPECT_EQ(out.successes, c.success ? 1 : 0);
        if (c.success) {
            // Compares the optionals themselves, so a JSON null handed over in place of "no data"
            // would fail here.
            EXPECT_EQ(out.data, c.data);
            continue;
        }
        EXPECT_EQ(out.code, c.code);
        // Where no exact text is given, the caller must still get some message.
        if (c.message)
            EXPECT_EQ(out.message, c.message);
        else
            EXPECT_FALSE(out.message.empty());
        // Looks for a part of a line, so the rows need not repeat prefixes. A new failing row has
        // to give this text, since null is not checked for here.
        EXPECT_TRUE(log.Contains(LogLevel::Error, c.logged)) << c.logged;
    }
}

// Kinds are not converted: "3" is no number and 1 is no boolean. The one allowance is a whole
// number for a fractional member, as with 7200 for expire. Unknown members such as "extra" are
// ignored.
TEST_F(NetTest, DataIsReadByItsOwnTypeAndAWrongKindFails) {
    struct Case {
        const char* name;
        const char* reply;
        bool success;
    } cases[] = {
        {"Members", R"({"data":{"name":"ann","level":3,"adult":true,"expire":7200.5,"extra":[1]}})", true},
        {"WholeNumberAsFraction", R"({"data":{"expire":7200}})", true},
        {"ExpireAsText", R"({"data":{"expire":"7200"}})", false},
        {"MissingMembersKeepDefaults", R"({"data":{}})", true},
        {"LevelAsText", R"({"data":{"level":"3"}})", false},
        {"AdultAsNumber", R"({"data":{"adult":1}})", false},
        {"NameAsObject", R"({"data":{"name":{}}})", false},
        {"DataNotAnObject", R"({"data":"ann"})", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = std::string("/api/game/v1/profile/") + c.name;
        server.Script(path, 200, c.reply);
        Outcome<Profile> out;
        Post(out, server.Url(path));
        ASSERT_EQ(out.calls(), 1);
        EXPECT_EQ(out.successes, c.success ? 1 : 0);
        if (!c.success) {
            // A record that can't be read counts as an unreadable reply, even though the envelope
            // around it is well formed.
            EXPECT_EQ(out.code, -1);
        }
    }
    // The loop checks just success or failure; this sends the first row's reply again to check
    // that the values land in the right members.
    Outcome<Profile> full;
    server.Script("/p", 200, cases[0].reply);
    Post(full, server.Url("/p"));
    // The lines below dereference the data, so the test has to stop here if there is none.
    ASSERT_TRUE(full.data);
    EXPECT_EQ(full.data->name, "ann");
    EXPECT_EQ(full.data->level, 3);
    EXPECT_TRUE(full.data->adult);
    EXPECT_EQ(full.data->expire, 7200.5);

    // Text data must be text: the bind reply's data, for one.
    Outcome<std::string> bound, wrong;
    // Nothing is scripted for this path: the loopback server's own reply is used.
    Post(bound, server.Url("/api/game/v1/account/bindLoginOpenId"));
    EXPECT_EQ(bound.data, "bound");
    // The number 5 must fail and not become the text "5".
    server.Script("/n", 200, R"({"data":5})");
    Post(wrong, server.Url("/n"));
    EXPECT_EQ(wrong.failures, 1);
    EXPECT_EQ(wrong.code, -1);
}

// A fault inside a callback is the caller's own: logged once at exception level, and no second call
// of either callback follows.
TEST_F(NetTest, ACallbackThatThrowsIsCalledOnceAndNothingElseIsCalled) {
    server.Script("/fails", 200, R"({"code":1,"msg":"x"})");
    struct Case {
        const char* name;
        std::string path;
        // Chooses which callback throws. The path must lead to that same callback, or the fault
        // would never happen.
        bool successThrows;
    } cases[] = {
        {"SuccessCallbackThrows", "/api/game/v1/heartbeat/getinterval", true},
        {"FailureCallbackThrows", "/fails", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int successes = 0, failures = 0;
        engine::LogCapture log;
        // Both callbacks count before they throw, so the call is recorded although it doesn't
        // return normally.
        net->POST<nlohmann::json>(
            server.Url(c.path), "{}", std::nullopt,
            [&](const std::optional<nlohmann::json>&) {
                ++successes;
                if (c.successThrows) throw std::runtime_error("kaboom in caller");
            },
            [&](int64_t, const std::string&) {
                ++failures;
                if (!c.successThrows) throw std::runtime_error("kaboom in caller");
            });
        EXPECT_TRUE(Pump([&] { return successes + failures > 0; }));
        EXPECT_EQ(successes, c.successThrows ? 1 : 0);
        EXPECT_EQ(failures, c.successThrows ? 0 : 1);
        int exceptionLines = 0;
        // Adds 1 for a record that has both the exact text and the error level, so a fault logged
        // twice, or at another level, is noticed below.
        for (const auto& r : log.records())
            exceptionLines += r.message == "kaboom in caller" && r.level == LogLevel::Error;
        EXPECT_EQ(exceptionLines, 1);
        // That line belongs to replies that can't be read. Finding it here would mean that the
        // caller's fault had been taken for a bad reply, which ends in the failure callback.
        EXPECT_FALSE(log.Contains("server exception"));
    }
}

TEST_F(NetTest, HeadersGoExactlyAsGivenAndTheIntervalRequestCarriesNone) {
    Outcome<nlohmann::json> interval, based;
    // No headers are passed, which is the case examined on requests[0] below.
    Post(interval, server.Url("/api/game/v1/heartbeat/getinterval"), R"({"app":"a1"})");
    ASSERT_EQ(interval.successes, 1);
    // The server sends the interval as text, not as a number.
    EXPECT_EQ((*interval.data)["interval"], "60");
    Post(based, server.Url("/api/sdk/v1/event"), R"({"user_id":"u9"})",
         engine::HttpHeaders{{"Content-Type", "application/json"}, {"token", "t-1"}});
    EXPECT_EQ((*based.data)["user_id"], "u9");

    // The first Post has ended before the second starts, so the order of the recorded requests is
    // fixed and they can be indexed.
    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].method, "POST");
    EXPECT_EQ(requests[0].body, R"({"app":"a1"})");
    // HTTP clients commonly add headers such as Accept and Expect by themselves; a request given
    // none must go out without them.
    for (const char* none : {"Content-Type", "token", "Accept", "Expect"})
        EXPECT_FALSE(requests[0].HasHeader(none)) << none;
    EXPECT_EQ(requests[1].Header("Content-Type"), "application/json");
    EXPECT_EQ(requests[1].Header("token"), "t-1");
    EXPECT_FALSE(requests[1].HasHeader("Accept"));
}

// A GET with a body is unusual, and a client or server may drop it. The catcher records the
// request as it arrived, so method, path and body can be compared with what was passed in.
TEST_F(NetTest, GetCarriesItsBody) {
    testsupport::RequestCatcher catcher(R"({"code":0,"data":{"seen":true}})");
    ASSERT_TRUE(catcher.Start());
    Outcome<nlohmann::json> out;
    net->Get<nlohmann::json>(catcher.Url("/api/game/v1/probe/get"), R"({"app":"a1","n":2})",
                             engine::HttpHeaders{{"Content-Type", "application/json"}}, out.OnSuccess(),
                             out.OnFailed());
    ASSERT_TRUE(Pump([&] { return out.calls() > 0; }));
    EXPECT_EQ(out.successes, 1);
    EXPECT_EQ(out.data, (nlohmann::json{{"seen", true}}));
    // Checked first, as the recorded request means nothing if none was caught.
    ASSERT_TRUE(catcher.caught());
    const auto request = catcher.request();
    EXPECT_EQ(request.method, "GET");
    EXPECT_EQ(request.path, "/api/game/v1/probe/get");
    EXPECT_EQ(request.body, R"({"app":"a1","n":2})");
}

TEST_F(NetTest, DirectGetHandsBackTheRawTextAndSendsNothingElse) {
    // Begins like an envelope with a failing code, so reading it as one would turn the success
    // into a failure. The markup and the final newline must come through unchanged too.
    const std::string raw = "{\"code\":1} is not read <b>at all</b>\n";
    server.Script("/raw", 200, raw, "text/plain");
    server.Script("/missing", 404, "gone", "text/plain");
    struct Case {
        const char* name;
        std::string url;
        bool success;
        int64_t code;
    } cases[] = {
        {"Raw", server.Url("/raw"), true, 0},
        {"HttpErrorStatus", server.Url("/missing"), false, 404},
        {"NoServer", NoServer("/raw"), false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int successes = 0;
        std::string text;
        Outcome<nlohmann::json> failed;
        engine::LogCapture log;
        net->DirectGet(
            c.url,
            [&](const std::string& t) {
                ++successes;
                text = t;
            },
            failed.OnFailed(), false);
        // Stops at the first callback of either kind; the next line then checks that just one was
        // made.
        ASSERT_TRUE(Pump([&] { return successes + failed.failures > 0; }));
        EXPECT_EQ(successes + failed.failures, 1);
        if (c.success) {
            EXPECT_EQ(text, raw);
            continue;
        }
        EXPECT_EQ(failed.code, c.code);
        // Without logError the line is a warning.
        EXPECT_TRUE(log.Contains(LogLevel::Warning, "[<][d]server connect error: "));
        // The same failure must not be logged a second time at the higher level.
        EXPECT_EQ(log.Count(LogLevel::Error), 0u);
    }
    // The raw row ran first, so it is the first request here; the row without a server never
    // reaches this list.
    const auto requests = server.requests();
    ASSERT_FALSE(requests.empty());
    EXPECT_EQ(requests[0].method, "GET");
    EXPECT_TRUE(requests[0].body.empty());
    EXPECT_FALSE(requests[0].HasHeader("Content-Type"));
}

TEST_F(NetTest, ObjectIsNamedAndDebugLinesFollowTheProvider) {
    EXPECT_EQ(net->node()->name(), ZPNet::kObjectName);
    for (bool debug : {false, true}) {
        SCOPED_TRACE(debug ? "debug" : "not debug");
        // Captured by value, because the provider stays set after the loop variable has gone.
        ZPNet::isDebugSource = [debug] { return debug; };
        engine::LogCapture log;
        Outcome<nlohmann::json> out;
        Post(out, server.Url("/api/game/v1/heartbeat/getinterval"), R"({"app":"a1"})");
        // Compared with the flag itself, so one line checks that the text is there in debug mode
        // and missing otherwise. The request is labelled with the last part of its path,
        // "getinterval".
        EXPECT_EQ(log.Contains(LogLevel::Info, R"([ZP][>] getinterval : {"app":"a1"})"), debug);
        EXPECT_EQ(
            log.Contains(LogLevel::Info, R"([ZP][<]{"code":0,"data":{"interval":"60"},"msg":"success"})"),
            debug);
    }
    // A provider that faults is no debug mode.
    ZPNet::isDebugSource = []() -> bool { throw std::runtime_error("core gone"); };
    // The provider's exception must stay inside IsDebug: a failing core may cost the debug lines
    // but must not break a request.
    EXPECT_FALSE(ZPNet::IsDebug());
}
