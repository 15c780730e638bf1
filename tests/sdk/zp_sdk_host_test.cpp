// The host platform's services through the loopback game API: the coin-task and coin-total replies
// and their failure codes, the coin-task body, and the open-id exchange.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/services/device.h"
#include "sdk_fixture.h"

using engine::LogLevel;
using nlohmann::json;
using Quillarbor::ZPSDK;
using sdktest::SdkTest;
using testsupport::GameApiServer;

namespace {
// Used both to script a reply and to look up what was sent, so the two can't drift apart.
constexpr const char* kCoinTaskPath = "/api/game/v1/thirdparty/tarnwick/task_complete";
constexpr const char* kTotalPath = "/api/game/v1/thirdparty/tarnwick/getgold";
constexpr const char* kOpenIdPath = "/api/game/v1/thirdparty/tarnwick/getopenid";

struct Coins {
    int successes = 0;
    int failures = 0;
    int64_t coin = 0;
    int64_t total = 0;
    int64_t code = 0;
    std::string message;
    int calls() const { return successes + failures; }
    // The callback holds a pointer to this object, so the object must stay where it is and outlive
    // the request. The counts and the last code and message are written together.
    ZPSDK::Failure OnFailure() {
        return [this](int64_t c, const std::string& m) {
            ++failures;
            code = c;
            message = m;
        };
    }
};

class HostTest : public SdkTest {
protected:
    // The debug-mode game API is a port bound but never listened on: every connection is refused.
    HostTest() {
        // The address is zeroed, so the port is 0 and the system picks a free one, which
        // getsockname then reads back. Loopback keeps the socket off the network.
        closed_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof(addr);
        // The test address is set only when the socket, the bind and the port lookup have all
        // succeeded; otherwise it keeps its previous value.
        if (closed_ >= 0 && ::bind(closed_, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) == 0 &&
            ::getsockname(closed_, reinterpret_cast<sockaddr*>(&addr), &len) == 0)
            testApi = "http://127.0.0.1:" + std::to_string(ntohs(addr.sin_port));
    }
    // The socket stays open for the whole test, which keeps the port taken so that nothing else
    // can start listening on it.
    ~HostTest() override {
        if (closed_ >= 0) ::close(closed_);
    }

    // Waits until the SDK has called back, so the result is complete on return. The check is an
    // EXPECT because gtest's ASSERT can't be used in a function that returns a value.
    Coins& CoinTask(Coins& out) {
        Sdk().CompleteCoinTask(
            "host-app", "open-1", "task-3",
            [&out](int64_t coin, int64_t total) {
                ++out.successes;
                out.coin = coin;
                out.total = total;
            },
            out.OnFailure());
        EXPECT_TRUE(Pump([&] { return out.calls() > 0; }));
        return out;
    }
    Coins& Total(Coins& out) {
        Sdk().GetTotalCoins(
            "host-app",
            [&out](int64_t total) {
                ++out.successes;
                out.total = total;
            },
            out.OnFailure());
        EXPECT_TRUE(Pump([&] { return out.calls() > 0; }));
        return out;
    }

private:
    int closed_ = -1;
};

// A refusal or a reply without data reaches the caller as -4, with the inner code in the text: 7
// for the refused task, -1 for missing data. Data that is there but can't be used gives -3.
TEST_F(HostTest, CoinRepliesReachTheCallerAsAmountsOrAsCodes) {
    Started();
    struct Case {
        const char* name;
        bool coinTask;
        std::string reply;
        int64_t coin, total;  // on success
        int64_t code;         // 0: success
        std::string message;  // the start of the failure's text
    };
    // The inside of a successful envelope without its braces; the rows close it right away or
    // append their data first.
    const std::string ok = "\"code\":0,\"msg\":\"success\"";
    // Amounts may be numbers or texts, so 10 and "10" read the same, and negative ones pass
    // unchanged. 1.5, "ten" and a list are refused and not rounded or taken as 0.
    const std::vector<Case> cases = {
        {"TaskNumbers", true, "{" + ok + ",\"data\":{\"coin\":10,\"total_coin\":110}}", 10, 110, 0, ""},
        {"TaskTexts", true, "{" + ok + ",\"data\":{\"coin\":\"10\",\"total_coin\":\"110\"}}", 10, 110, 0, ""},
        {"TaskNegative", true, "{" + ok + ",\"data\":{\"coin\":-5,\"total_coin\":\"-1\"}}", -5, -1, 0, ""},
        {"TaskNoCoin", true, "{" + ok + ",\"data\":{\"total_coin\":110}}", 0, 0, -3,
         "CompleteCoinTask error: coin not found!"},
        {"TaskNoTotal", true, "{" + ok + ",\"data\":{\"coin\":10}}", 0, 0, -3,
         "CompleteCoinTask error: total_coin"},
        {"TaskUnreadable", true, "{" + ok + ",\"data\":{\"coin\":\"ten\",\"total_coin\":110}}", 0, 0, -3,
         "CompleteCoinTask error: "},
        {"TaskFraction", true, "{" + ok + ",\"data\":{\"coin\":1.5,\"total_coin\":110}}", 0, 0, -3,
         "CompleteCoinTask error: "},
        {"TaskNoData", true, "{" + ok + "}", 0, 0, -4, "CompleteCoinTask error:-1,"},
        {"TaskRefused", true, R"({"code":7,"msg":"task done already"})", 0, 0, -4,
         "CompleteCoinTask error:7,task done already"},
        {"TotalNumber", false, "{" + ok + ",\"data\":{\"total_coin\":110}}", 0, 110, 0, ""},
        {"TotalText", false, "{" + ok + ",\"data\":{\"total_coin\":\"110\"}}", 0, 110, 0, ""},
        {"TotalMissing", false, "{" + ok + ",\"data\":{\"coin\":10}}", 0, 0, -3,
         "GetTotalCoins error: coin not found!"},
        {"TotalUnreadable", false, "{" + ok + ",\"data\":{\"total_coin\":[1]}}", 0, 0, -3,
         "GetTotalCoins error: "},
        {"TotalNoData", false, "{" + ok + "}", 0, 0, -4, "GetTotalCoins error:-1,"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The rows share two paths, so each one replaces the reply scripted by the row before it.
        server.Script(c.coinTask ? kCoinTaskPath : kTotalPath, 200, c.reply);
        engine::LogCapture log;
        Coins out;
        c.coinTask ? CoinTask(out) : Total(out);
        EXPECT_EQ(out.calls(), 1);
        if (c.code == 0) {
            EXPECT_EQ(out.successes, 1);
            // The total request has no coin amount to compare.
            if (c.coinTask) {
                EXPECT_EQ(out.coin, c.coin);
            }
            EXPECT_EQ(out.total, c.total);
        } else {
            EXPECT_EQ(out.code, c.code);
            // Searching backwards from position 0 can match nowhere but at the start, so this is a
            // prefix test. The rest of the text may vary with the reader's own wording.
            EXPECT_EQ(out.message.rfind(c.message, 0), 0u) << out.message;
            // What the caller is told must also stand in the log in full, at error level.
            EXPECT_TRUE(log.Contains(LogLevel::Error, out.message)) << out.message;
        }
    }
}

TEST_F(HostTest, WithoutAServerTheTotalFailsWithTheTransportsCodeAndText) {
    Started();
    // Switches the SDK to the debug-mode address, where the fixture's unlistened port refuses the
    // connection.
    bridge->debugFlag = true;
    Coins out;
    Total(out);
    EXPECT_EQ(out.failures, 1);
    // The caller gets the general -4, while the transport's own 0 for "no answer" survives only in
    // the text.
    EXPECT_EQ(out.code, -4);
    EXPECT_EQ(out.message.rfind("GetTotalCoins error:0,", 0), 0u) << out.message;
    // Longer than the prefix, so the transport's description has to follow the comma.
    EXPECT_GT(out.message.size(), std::string("GetTotalCoins error:0,").size());
}

TEST_F(HostTest, WithoutAHostPlatformTheCoinTaskFailsOnceAndSendsNothing) {
    Started();
    bridge->host.clear();
    engine::LogCapture log;
    Coins out;
    // Called directly and not through CoinTask, which would pump first. The failure has to be
    // there before any pumping, as the next check shows.
    Sdk().CompleteCoinTask(
        "host-app", "open-1", "task-3", [&out](int64_t, int64_t) { ++out.successes; }, out.OnFailure());
    EXPECT_EQ(out.failures, 1) << "answered inside the call";
    EXPECT_EQ(out.code, -2);
    EXPECT_EQ(out.message, "hostPlatform is null!");
    EXPECT_TRUE(log.Contains(LogLevel::Error, "CompleteCoinTask: hostPlatform is null"));
    // The condition never holds, so this runs to its limit and gives a late second callback or a
    // stray request the chance to show up.
    Pump([] { return false; }, 5);
    EXPECT_EQ(out.calls(), 1);
    EXPECT_TRUE(SentTo(kCoinTaskPath).empty());
}

TEST_F(HostTest, TheCoinTaskBodyCarriesTheDeviceAndIsLogged) {
    Started();
    bridge->native["zp_app_version"] = "1.4.2";
    engine::LogCapture log;
    Coins out;
    CoinTask(out);
    const auto bodies = SentTo(kCoinTaskPath);
    ASSERT_EQ(bodies.size(), 1u);
    const engine::Device& device = *engine::Device::Of(engine());
    std::string deviceName;
    // Looks the name up among the device's properties; it stays empty if there is no such entry,
    // and an empty device_type is expected then.
    for (const auto& [name, value] : device.properties())
        if (name == "deviceName") deviceName = value;
    // The ordered type keeps members as they are written, and the comparison is on the dumped
    // text, so the order of the members counts as well as their values. version_name is the 1.4.2
    // set above.
    const nlohmann::ordered_json expected{{"app", sdktest::kAppId},
                                          {"app_id", "host-app"},
                                          {"task_id", "task-3"},
                                          {"open_id", "open-1"},
                                          {"host_name", "app"},
                                          {"extra",
                                           {{"os_version", device.operatingSystem()},
                                            {"version_code", ""},
                                            {"version_name", "1.4.2"},
                                            {"channel", ""},
                                            {"app_name", ""},
                                            {"device_platform", Sdk().OsName()},
                                            {"device_type", deviceName},
                                            {"device_brand", device.model()}}}};
    EXPECT_EQ(bodies[0].dump(), expected.dump());
    // The logged body must be the same text that was sent, in one info line.
    EXPECT_TRUE(log.Contains(LogLevel::Info, "CompleteCoinTask: " + expected.dump()));
    // The loopback server's own reply.
    EXPECT_EQ(out.successes, 1);
    EXPECT_EQ(out.coin, 10);
    EXPECT_EQ(out.total, 110);
}

TEST_F(HostTest, TheOpenIdExchangeSucceedsWhateverTheDataHoldsAndKeepsIt) {
    Started();
    // The last set has a number as open_id and a member nobody expects: the exchange must neither
    // check nor convert what the data holds.
    const std::vector<std::string> data = {"{}", R"({"open_id":"o-77","anonymous_open_id":"a-1"})",
                                           R"({"unexpected":[1,2],"open_id":5})"};
    for (const auto& d : data) {
        SCOPED_TRACE(d);
        server.Script(kOpenIdPath, 200, R"({"code":0,"msg":"success","data":)" + d + "}");
        int successes = 0, failures = 0;
        json kept;
        Sdk().GetOpenID(
            "host-app", "code-1", "anon-2",
            [&](const Quillarbor::ZPOpenIdResponse& r) {
                ++successes;
                // Copied out of the response, because the reference is good only during the
                // callback.
                kept = r.data;
            },
            [&](int64_t, const std::string&) { ++failures; });
        ASSERT_TRUE(Pump([&] { return successes + failures > 0; }));
        EXPECT_EQ(successes, 1);
        EXPECT_EQ(failures, 0);
        // Compared as JSON values, so the whole of the data must be kept and not just known
        // members.
        EXPECT_EQ(kept, json::parse(d));
    }
    const auto bodies = SentTo(kOpenIdPath);
    ASSERT_FALSE(bodies.empty());
    // Compared as text, which also fixes the order of the members.
    EXPECT_EQ(bodies[0].dump(),
              R"({"app":"app-7","app_id":"host-app","code":"code-1","anonymous_code":"anon-2"})");

    server.Script(kOpenIdPath, 200, R"({"code":40029,"msg":"invalid code"})");
    int64_t code = 0;
    std::string message;
    // No success callback is given, as the reply is a refusal. Unlike the coin requests, this one
    // passes on the server's own code and message unchanged.
    Sdk().GetOpenID("host-app", "bad", "", nullptr, [&](int64_t c, const std::string& m) {
        code = c;
        message = m;
    });
    // 0 serves as "not answered yet" here, so the wait can end only on a failure with a code other
    // than 0.
    ASSERT_TRUE(Pump([&] { return code != 0; }));
    EXPECT_EQ(code, 40029);
    EXPECT_EQ(message, "invalid code");
}

}  // namespace
