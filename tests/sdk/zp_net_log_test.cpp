// What the SDK's web layer writes to the log: no secret on any branch that logs a body, a header
// map or a reply, and the older transport's status reading.
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "net_fixture.h"
#include "sdk/zp_login_request.h"
#include "sdk/zp_redaction.h"

using engine::LogLevel;
using nlohmann::json;
using Quillarbor::ZPNet;
using Quillarbor::ZPRedaction;
using sdktest::CloudOutcome;
using sdktest::NetTest;
using sdktest::Outcome;
using testsupport::GameApiServer;

namespace {
// These two secrets are brought in by the tests themselves. NoBranchLogsASecret later searches the
// log for them as plain substrings, so their text must not turn up in a log line for some other
// reason.
constexpr const char* kAppKey = "KEY-5ecr3t";
constexpr const char* kHeaderToken = "HDR-t0ken";

// Copies the messages out of the capture, so the caller walks its own list and not the live
// records.
std::vector<std::string> Lines(const engine::LogCapture& log) {
    std::vector<std::string> lines;
    for (const auto& r : log.records())
        lines.push_back(r.message);
    return lines;
}
}  // namespace

// Names are compared as a whole and without regard to case: "TOKEN" and "Sid" go, while "tokens"
// and "signature" stay. A secret member is removed together with its name, not masked, so
// {"TOKEN":"t"} becomes {}. Text that is no JSON is replaced by its length, since no member could
// be picked out of it: "token=abc" gives 9 bytes.
TEST(ZPRedaction, LeavesSecretsOutAtAnyDepth) {
    struct Case {
        const char* text;
        const char* logged;
    } cases[] = {
        {R"({"app":"a","appKey":"k","appkey":"k","token":"t","sign":"s","sid":"i"})", R"({"app":"a"})"},
        {R"({"data":{"token":"t","account_id":"1","online":{"Sid":"x","n":2}}})",
         R"({"data":{"account_id":"1","online":{"n":2}}})"},
        {R"([{"TOKEN":"t"},{"v":[{"appKey":"k","w":1}]}])", R"([{},{"v":[{"w":1}]}])"},
        {R"({"tokens":"kept","signature":"kept"})", R"({"tokens":"kept","signature":"kept"})"},
        {"token=abc", "(9 bytes, not JSON)"},
        {"", "(0 bytes, not JSON)"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ZPRedaction::Body(c.text), c.logged) << c.text;
    // Too deep to walk without running the stack out: only its length, as text that is no JSON.
    const std::string deep =
        R"({"token":"t","v":)" + std::string(100000, '[') + std::string(100000, ']') + "}";
    // The opening text is 17 characters, the brackets 200000 and the closing brace one, so the
    // expected text is "(200018 bytes, not JSON)".
    EXPECT_EQ(ZPRedaction::Body(deep), "(" + std::to_string(deep.size()) + " bytes, not JSON)");
    // Header names follow the same rule as body members: "Sign" is dropped although it is written
    // with a capital.
    EXPECT_EQ(ZPRedaction::Headers({{"Content-Type", "application/json"}, {"token", "t"}, {"Sign", "s"}}),
              R"({"Content-Type":"application/json"})");
}

// Every branch that logs, in debug mode with the most lines, with a signed body (the app key and the
// signature), a header map with a token and, where a reply is logged, the login reply (data.token
// and data.sid).
TEST_F(NetTest, NoBranchLogsASecret) {
    // Debug mode adds the lines that show requests and replies, which are the ones most likely to
    // carry a secret.
    ZPNet::isDebugSource = [] { return true; };
    // Each scripted reply leads to a different outcome and has something secret-looking in it
    // where it can: an HTTP error, a refusing code, and a body that is no JSON. The cloud replies
    // further down differ in form, with their content under "msg" and not "data".
    server.Script("/api/game/v1/fail/status", 500, R"({"token":"x"})");
    server.Script("/api/game/v1/fail/code", 200, R"({"code":7,"msg":"no","data":{"token":"x"}})");
    server.Script("/api/game/v1/fail/notjson", 200, "token=tok-3f9a1c", "text/plain");
    server.Script("/api/velmstore/v2/leaky", 200,
                  json{{"code", 0}, {"msg", {{"token", GameApiServer::kLoginToken}, {"v", 1}}}}.dump());
    server.Script("/api/velmstore/v2/refused", 200,
                  json{{"code", 9}, {"msg", {{"sid", GameApiServer::kSessionId}}}}.dump());
    server.Script("/api/velmstore/v2/broken", 200, R"({"msg":{"token":"tok-3f9a1c"}})");
    server.Script("/api/velmstore/v2/status", 500, "x");
    server.Script(
        "/raw/login", 200,
        json{{"code", 0}, {"data", {{"token", GameApiServer::kLoginToken}, {"sid", "sid-77e2"}}}}.dump());
    // Four characters of "sid=" and an eight-character session id make 12 bytes, which is where
    // the "(12 bytes, not JSON)" line expected below comes from.
    server.Script("/raw/notjson", 200, std::string("sid=") + GameApiServer::kSessionId, "text/plain");

    // One capture spans all requests of the test, so it has to exist before the first of them is
    // sent.
    engine::LogCapture log;
    // A real login request builds the body, so it carries the app key and a signature in the
    // places where the SDK puts them.
    const std::string body = Quillarbor::ZPLoginRequest("app-1", kAppKey, "Android", "uuid-1", "open-1",
                                                        "anon-1", "track-1", "tarnwick", "Linux", "host")
                                 .Create(true);
    // The signature is computed, so it can't be a constant here. If the member were missing,
    // reading null as a string would throw and end the test, and no empty secret would be searched
    // for.
    const std::string sign = json::parse(body)["sign"];
    const engine::HttpHeaders headers{{"Content-Type", "application/json"}, {"token", kHeaderToken}};

    Outcome<json> login, status, code, notJson, noServer;
    Post(login, server.Url("/api/game/v1/account/create"), body, headers);
    // The login must have succeeded and handed the real token to its caller; without that, not
    // finding the token in the log would prove nothing.
    ASSERT_EQ(login.successes, 1);
    ASSERT_EQ((*login.data)["token"], GameApiServer::kLoginToken);
    Post(status, server.Url("/api/game/v1/fail/status"), body, headers);
    Post(code, server.Url("/api/game/v1/fail/code"), body, headers);
    Post(notJson, server.Url("/api/game/v1/fail/notjson"), body, headers);
    Post(noServer, NoServer("/api/game/v1/account/create"), body, headers);

    CloudOutcome leaky, refused, broken, cloudStatus, byDefault;
    Cloud(leaky, server.Url("/api/velmstore/v2/leaky"), body, headers);
    Cloud(refused, server.Url("/api/velmstore/v2/refused"), body, headers);
    Cloud(broken, server.Url("/api/velmstore/v2/broken"), body, headers);
    Cloud(cloudStatus, server.Url("/api/velmstore/v2/status"), body, headers);
    Cloud(byDefault, NoServer("/api/velmstore/v2/save"), body);  // default headers carry "cloud-token"

    // Counts callbacks of either kind, because the test cares about the log and not about the
    // outcome. Two DirectGet calls and one runDirectWWW bring it to 3.
    int direct = 0;
    for (const char* path : {"/raw/login", "/raw/notjson"})
        net->DirectGet(
            server.Url(path), [&](const std::string&) { ++direct; },
            [&](int64_t, const std::string&) { ++direct; }, true);
    net->StartCoroutine(net->runDirectWWW(
        server.Url("/raw/login"), [&](const std::string&) { ++direct; },
        [&](int64_t, const std::string&) { ++direct; }));
    // The older transport gets the reply with code 7, whose data holds a token, so its handling of
    // a refused reply is covered too.
    Outcome<json> legacy;
    net->StartCoroutine(net->runWWW<json>(server.Url("/api/game/v1/fail/code"), "POST", body, headers,
                                          legacy.OnSuccess(), legacy.OnFailed()));
    // The direct and older-transport requests were started without waiting in between, and their
    // callbacks write to locals of this test, so all four are awaited together here.
    ASSERT_TRUE(Pump([&] { return direct == 3 && legacy.calls() == 1; }));

    // Each branch did log its lines: the test would pass vacuously otherwise.
    for (const char* expected :
         {"[ZP][>] create : ", "[ZP][<]{\"code\":0", "------------server connect error",
          "------------server error------------", "server exception: ", "[ZP][<][d]", "[ZP][<<<]",
          "Cloud server error : ", "Cloud exception: ", "Cloud connect error: ", "(12 bytes, not JSON)",
          "\"account_id\":\"acc-1001\"", "\"app\":\"app-1\""})
        EXPECT_TRUE(log.Contains(expected)) << expected;
    // Six secrets are checked against all captured lines: the app key, the header token, the
    // signature, the login token, the session id and the default cloud token. On failure both the
    // secret and the line holding it are printed.
    for (const std::string& secret :
         {std::string(kAppKey), std::string(kHeaderToken), sign, std::string(GameApiServer::kLoginToken),
          std::string(GameApiServer::kSessionId), std::string("cloud-token")})
        for (const std::string& line : Lines(log))
            EXPECT_EQ(line.find(secret), std::string::npos) << "'" << secret << "' in: " << line;
}

// The status line is split on spaces, and at least three parts are needed: "HTTP/1.1 200" has two
// and is refused, with the full line in the log. The second part must then be a number as a whole,
// so "20x" is not read as 20, and it must fit 32 signed bits, which 2147483648 exceeds by one.
TEST(ZPNetStatus, ParseResponseCodeTable) {
    struct Case {
        const char* line;
        // 0 stands for a status that could not be read.
        int code;
        // Null means that the row must log nothing at all.
        const char* logged;
    } cases[] = {
        {"HTTP/1.1 404 Not Found", 404, nullptr},
        {"HTTP/1.1 200 OK", 200, nullptr},
        {"HTTP/1.1 599 Unknown", 599, nullptr},
        {"HTTP/1.1 200", 0, "WWW invalid response status: HTTP/1.1 200"},
        {"", 0, "WWW invalid response status: "},
        {"HTTP/1.1 abc OK", 0, "WWW invalid response code: abc"},
        {"HTTP/1.1 2147483648 Big", 0, "WWW invalid response code: 2147483648"},
        {"HTTP/1.1 20x OK", 0, "WWW invalid response code: 20x"},
        // Split on single spaces: a double space leaves an empty code.
        {"HTTP/1.1  200 OK", 0, "WWW invalid response code: "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        // A new capture for each row, so that the record count below belongs to this row alone.
        engine::LogCapture log;
        EXPECT_EQ(ZPNet::parseResponseCode(c.line), c.code);
        if (!c.logged) {
            EXPECT_TRUE(log.records().empty());
            continue;
        }
        // Asserted and not just expected, because the next lines index the first record.
        ASSERT_EQ(log.records().size(), 1u);
        EXPECT_EQ(log.records()[0].level, LogLevel::Error);
        EXPECT_EQ(log.records()[0].message, c.logged);
    }
}

// A status of 0 gives no headers at all, which is reported differently from headers that lack a
// STATUS entry. For 599, which has no well-known reason phrase, the entry still needs some third
// part, or the parser above would refuse it and return 0.
TEST(ZPNetStatus, ResponseCodeComesFromTheStatusEntryMadeOfTheAnswer) {
    struct Case {
        const char* name;
        ZPNet::ResponseHeaders headers;
        int code;
        const char* logged;
    } cases[] = {
        {"NoAnswer", ZPNet::ResponseHeadersOf(0), 0, "no response headers."},
        {"NoStatusEntry", std::map<std::string, std::string>{{"Server", "x"}}, 0,
         "response headers has no STATUS."},
        {"NotFound", ZPNet::ResponseHeadersOf(404), 404, nullptr},
        {"UnknownStatusKeepsThreeParts", ZPNet::ResponseHeadersOf(599), 599, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine::LogCapture log;
        EXPECT_EQ(ZPNet::getResponseCode(c.headers), c.code);
        // Rows without a text make no claim about the log; they check the code alone.
        if (c.logged) {
            ASSERT_EQ(log.records().size(), 1u);
            // Written without the SDK's prefix.
            EXPECT_EQ(log.records()[0].message, c.logged);
        }
    }
    // Pins the exact entry that getResponseCode reads back: its upper-case name, and the code
    // between the version and the reason.
    EXPECT_EQ(ZPNet::ResponseHeadersOf(404)->at("STATUS"), "HTTP/1.1 404 Not Found");
}

// The older transport hands over either the text or a code and message. The code is the HTTP
// status when an answer came, 404 here, and 0 when none did.
TEST_F(NetTest, LegacyTransportReportsTheStatusAndPostsJson) {
    server.Script("/legacy/missing", 404, "gone", "text/plain");
    server.Script("/legacy/text", 200, "plain", "text/plain");
    struct Case {
        const char* name;
        std::string url;
        bool success;
        int64_t code;
    } cases[] = {
        {"Text", server.Url("/legacy/text"), true, 0},
        {"NotFound", server.Url("/legacy/missing"), false, 404},
        {"NoServer", NoServer("/legacy/text"), false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int successes = 0;
        std::string text;
        // Lends only its failure callback. Successes are counted by hand, as this routine passes
        // plain text and not a typed value.
        Outcome<json> failed;
        engine::LogCapture log;
        net->StartCoroutine(net->runDirectWWW(
            c.url,
            [&](const std::string& t) {
                ++successes;
                text = t;
            },
            failed.OnFailed()));
        ASSERT_TRUE(Pump([&] { return successes + failed.failures > 0; }));
        // The wait ends at the first callback, so a sum of 1 shows that success and failure were
        // not both reported.
        EXPECT_EQ(successes + failed.failures, 1);
        if (c.success) {
            EXPECT_EQ(text, "plain");
            continue;
        }
        EXPECT_EQ(failed.code, c.code);
        EXPECT_TRUE(log.Contains(LogLevel::Error, "[ZP]server connect error: "));
        // With no answer there are no headers to take a status from, which leaves a second error
        // line next to the connect error.
        if (c.code == 0) {
            EXPECT_TRUE(log.Contains(LogLevel::Error, "no response headers."));
        }
    }

    // Always a POST; a Content-Type is added only when none is given.
    Outcome<json> bare, typed;
    // "GET" is passed on purpose: the server must still see a POST.
    net->StartCoroutine(net->runWWW<json>(server.Url("/api/game/v1/heartbeat/getinterval"), "GET", "{}",
                                          std::nullopt, bare.OnSuccess(), bare.OnFailed()));
    net->StartCoroutine(net->runWWW<json>(server.Url("/api/game/v1/heartbeat/getinterval"), "GET", "{}",
                                          engine::HttpHeaders{{"Content-Type", "text/json"}},
                                          typed.OnSuccess(), typed.OnFailed()));
    ASSERT_TRUE(Pump([&] { return bare.calls() + typed.calls() == 2; }));
    EXPECT_EQ(bare.successes + typed.successes, 2);
    // Both requests are under way together and may arrive in either order, so the types are
    // compared without order. A multiset also keeps duplicates, so two equal types would not pass
    // as one.
    std::multiset<std::string> types;
    for (const auto& r : server.requests())
        if (r.path == "/api/game/v1/heartbeat/getinterval") {
            EXPECT_EQ(r.method, "POST");
            EXPECT_EQ(r.body, "{}");
            types.insert(r.Header("Content-Type"));
        }
    EXPECT_EQ(types, (std::multiset<std::string>{"application/json", "text/json"}));
}
