// Cloud requests of the SDK's web layer against the loopback cloud store: the reply table, the
// default headers, and a callback that faults.
#include <gtest/gtest.h>

#include <stdexcept>

#include "net_fixture.h"

using engine::LogLevel;
using nlohmann::json;
using Quillarbor::ZPNet;
using sdktest::CloudOutcome;
using sdktest::NetTest;

// Sends cloud requests through the SDK's web layer to a loopback server and checks what the
// callback receives: a success flag and an optional value. Replies are scripted per path or come
// from the server's own store. Code 0 or 200 hands over msg; 505 is success without a value on the
// velmstore path but a failure elsewhere; another numeric code fails with the whole reply.
// Unusable replies and transport errors fail with a made-up object holding a code and a text.
TEST_F(NetTest, CloudReplyTable) {
    server.Script("/api/velmstore/v2/retrieve", 200, R"({"code":0,"msg":{"coins":7}})");
    server.Script("/api/velmstore/v2/code200", 200, R"({"code":200,"msg":[1,2]})");
    server.Script("/api/velmstore/v2/missing", 200, R"({"code":505,"msg":"no key"})");
    // The same reply as the one before, under another path, so only the URL can explain the
    // different outcome.
    server.Script("/api/other/v2/retrieve", 200, R"({"code":505,"msg":"no key"})");
    server.Script("/api/velmstore/v2/denied", 200, R"({"code":403,"msg":"denied"})");
    server.Script("/api/velmstore/v2/nocode", 200, R"({"msg":"x"})");
    // Converted to a number, this would count as success; a code given as text has to fail with -1
    // instead.
    server.Script("/api/velmstore/v2/codetext", 200, R"({"code":"0","msg":"x"})");
    server.Script("/api/velmstore/v2/notjson", 200, "<html/>", "text/html");
    // Here the made-up failure carries the HTTP status, 502, as its code, and the body is not
    // treated as a reply.
    server.Script("/api/velmstore/v2/status", 502, "bad gateway", "text/plain");
    // Deep enough to run the stack out when the payload is copied or the reply logged.
    const std::string deep = std::string(100000, '[') + std::string(100000, ']');
    server.Script("/api/velmstore/v2/deepvalue", 200, R"({"code":0,"msg":)" + deep + "}");
    server.Script("/api/velmstore/v2/deeperror", 200, R"({"code":403,"msg":)" + deep + "}");
    struct Case {
        const char* name;
        std::string url;
        bool ok;
        // In the rows, json{{"coins", 7}} builds an object, because its element is a pair starting
        // with a string, while json{1, 2} builds an array.
        std::optional<json> value;  // exact, when the code is not -1
        int faultCode;              // the code of a made-up failure value, else 0
        const char* logged;
    } cases[] = {
        {"PayloadIsInMsg", server.Url("/api/velmstore/v2/retrieve"), true, json{{"coins", 7}}, 0, nullptr},
        {"Code200", server.Url("/api/velmstore/v2/code200"), true, json{1, 2}, 0, nullptr},
        {"Code505OnTheStoreIsSuccessWithoutValue", server.Url("/api/velmstore/v2/missing"), true,
         std::nullopt, 0, nullptr},
        {"Code505ElsewhereFails", server.Url("/api/other/v2/retrieve"), false,
         json{{"code", 505}, {"msg", "no key"}}, 0, "Cloud server error : "},
        {"OtherCodeFailsWithTheReply", server.Url("/api/velmstore/v2/denied"), false,
         json{{"code", 403}, {"msg", "denied"}}, 0, "Cloud server error : "},
        {"NoCode", server.Url("/api/velmstore/v2/nocode"), false, std::nullopt, -1, "Cloud exception: "},
        {"CodeAsText", server.Url("/api/velmstore/v2/codetext"), false, std::nullopt, -1,
         "Cloud exception: "},
        {"NotJson", server.Url("/api/velmstore/v2/notjson"), false, std::nullopt, -1, "Cloud exception: "},
        {"PayloadNestedTooDeep", server.Url("/api/velmstore/v2/deepvalue"), false, std::nullopt, -1,
         "nested more than"},
        {"ErrorNestedTooDeep", server.Url("/api/velmstore/v2/deeperror"), false, std::nullopt, -1,
         "nested more than"},
        {"HttpErrorStatus", server.Url("/api/velmstore/v2/status"), false, std::nullopt, 502,
         "Cloud connect error: "},
        {"NoServer", NoServer("/api/velmstore/v2/retrieve"), false, std::nullopt, 0, "Cloud connect error: "},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine::LogCapture log;
        CloudOutcome out;
        Cloud(out, c.url);
        EXPECT_EQ(out.calls, 1);
        EXPECT_EQ(out.ok, c.ok);
        // The second half is there for NoServer, whose made-up code is itself 0: it fails and
        // names no value, so its object is checked here. The 505 row on the store also has 0 and
        // no value, but it succeeds, so it goes to the other branch and must give an empty
        // optional.
        if (c.faultCode != 0 || (!c.ok && !c.value)) {
            ASSERT_TRUE(out.value);
            EXPECT_EQ((*out.value)["code"], c.faultCode);
            EXPECT_TRUE((*out.value)["msg"].is_string());
            EXPECT_FALSE((*out.value)["msg"].get<std::string>().empty());
        } else {
            EXPECT_EQ(out.value, c.value);
        }
        // A row with a null text makes no claim about the log; it does not demand silence.
        if (c.logged) {
            EXPECT_TRUE(log.Contains(LogLevel::Error, c.logged)) << c.logged;
        }
        if (std::string(c.name) == "NoCode") {
            EXPECT_TRUE(log.Contains(LogLevel::Error, "the reply has no \"code\""));
        }
    }
}

TEST_F(NetTest, CloudStoreAnswersAMissingKeyWith505WhichIsSuccessWithoutValue) {
    // The user granted here is the id in the request bodies, and the token is the one the default
    // headers carry.
    server.GrantCloudUser("cloud-token", "u");
    const std::string body = R"({"namespace":"n","app_id":"a","id":"u","path":"best"})";
    CloudOutcome missing, saved, found, deleted, gone;
    engine::LogCapture log;
    Cloud(missing, server.Url("/api/velmstore/v2/retrieve"), body);
    EXPECT_TRUE(missing.ok);
    // No value at all, which a caller can tell apart from a stored JSON null.
    EXPECT_FALSE(missing.value);
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "[ZP][<]Cloud key not found!"));

    Cloud(saved, server.Url("/api/velmstore/v2/save"),
          R"({"namespace":"n","app_id":"a","id":"u","path":"best","value":{"score":12}})");
    EXPECT_TRUE(saved.ok);
    Cloud(found, server.Url("/api/velmstore/v2/retrieve"), body);
    EXPECT_TRUE(found.ok);
    // The extra parentheses keep the macro from splitting the braces at their comma.
    EXPECT_EQ(found.value, (json{{"score", 12}}));
    // A save without a value deletes.
    Cloud(deleted, server.Url("/api/velmstore/v2/save"), body);
    // The delete is proved by its effect: the key now reads like one that was never saved.
    Cloud(gone, server.Url("/api/velmstore/v2/retrieve"), body);
    EXPECT_TRUE(gone.ok);
    EXPECT_FALSE(gone.value);
}

TEST_F(NetTest, CloudHeadersDefaultToJsonAndTheTokenAndGivenOnesGoAsTheyAre) {
    CloudOutcome byDefault, given;
    Cloud(byDefault, server.Url("/api/velmstore/v2/save"), R"({"path":"p","value":1})");
    Cloud(given, server.Url("/api/velmstore/v2/save"), R"({"path":"p","value":1})",
          engine::HttpHeaders{{"X-Own", "1"}});
    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].method, "POST");
    EXPECT_EQ(requests[0].Header("Content-Type"), "application/json");
    EXPECT_EQ(requests[0].Header("token"), "cloud-token");
    EXPECT_EQ(requests[1].Header("X-Own"), "1");
    // The given headers replace the defaults instead of adding to them: one X-Own header drops
    // both the token and the content type, so a caller passing its own must include whatever the
    // request needs.
    EXPECT_FALSE(requests[1].HasHeader("token"));
    EXPECT_FALSE(requests[1].HasHeader("Content-Type"));
}

TEST_F(NetTest, ACloudCallbackThatThrowsIsNotCalledAgainWithFalse) {
    server.Script("/api/velmstore/v2/ok", 200, R"({"code":0,"msg":1})");
    int calls = 0;
    engine::LogCapture log;
    net->StartCoroutine(ZPNet::runCloudWebRequest(
        server.Url("/api/velmstore/v2/ok"), "t", "POST", "{}", std::nullopt,
        [&](bool, const std::optional<json>&) {
            // Counted before the throw, since nothing after it runs.
            ++calls;
            throw std::runtime_error("kaboom in caller");
        },
        true));
    EXPECT_TRUE(Pump([&] { return calls > 0; }));
    // A reply handler that caught the caller's exception as its own fault would call back a second
    // time with false, making this 2.
    EXPECT_EQ(calls, 1);
    int exceptionLines = 0;
    for (const auto& r : log.records())
        exceptionLines += r.message == "kaboom in caller";
    // The exception's bare text is logged once, and the prefix used for unusable replies must not
    // appear, so a caller's fault is not reported as a bad reply.
    EXPECT_EQ(exceptionLines, 1);
    EXPECT_FALSE(log.Contains("Cloud exception"));
}
