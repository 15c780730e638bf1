// Every request of the SDK's web layer has a time-out, connecting included: 5 s for typed, direct
// and older-transport requests, 3 s for the cloud. A held loopback handler shows each one end.
#include <gtest/gtest.h>

#include <vector>

#include "net_fixture.h"

using nlohmann::json;
using Quillarbor::ZPNet;
using sdktest::CloudOutcome;
using sdktest::NetTest;
using sdktest::Outcome;

namespace {
// Gives the different ways of sending a request one common form, so both tests below can run them
// in a loop. The seconds are the unscaled time-out that the routine must use.
struct Routine {
    const char* name;
    double seconds;
    // Starts the routine on the held path; `done` counts its callbacks, `code` takes the status.
    std::function<void(ZPNet&, const std::string& url, int& done, int64_t& code)> start;
};

// The outer lambdas copy the small helpers, which are gone once this function returns. The
// callbacks they make hold `done` and `code` by reference, so the caller's variables must live
// until the request has ended.
std::vector<Routine> Routines() {
    auto failed = [](int& done, int64_t& code) {
        return [&done, &code](int64_t c, const std::string&) {
            ++done;
            code = c;
        };
    };
    auto text = [](int& done) { return [&done](const std::string&) { ++done; }; };
    auto typed = [](int& done) { return [&done](const std::optional<json>&) { ++done; }; };
    return {
        {"POST", 5,
         [=](ZPNet& net, const std::string& url, int& done, int64_t& code) {
             net.POST<json>(url, "{}", std::nullopt, typed(done), failed(done, code));
         }},
        {"Get", 5,
         [=](ZPNet& net, const std::string& url, int& done, int64_t& code) {
             net.Get<json>(url, "{}", std::nullopt, typed(done), failed(done, code));
         }},
        {"DirectGet", 5,
         [=](ZPNet& net, const std::string& url, int& done, int64_t& code) {
             net.DirectGet(url, text(done), failed(done, code), true);
         }},
        {"Cloud", 3,
         [](ZPNet& net, const std::string& url, int& done, int64_t& code) {
             net.StartCoroutine(ZPNet::runCloudWebRequest(
                 url, "t", "POST", "{}", std::nullopt,
                 [&done, &code](bool ok, const std::optional<json>& value) {
                     ++done;
                     // The cloud has a single callback with a flag, and a failure's status lies in
                     // the value's "code" member. A success, or a failure without a value, gives
                     // -99, which can't be mistaken for the expected 0.
                     code = !ok && value ? (*value)["code"].get<int64_t>() : -99;
                 },
                 true));
         }},
        {"DirectWWW", 5,
         [=](ZPNet& net, const std::string& url, int& done, int64_t& code) {
             net.StartCoroutine(net.runDirectWWW(url, text(done), failed(done, code)));
         }},
        {"WWW", 5,
         [=](ZPNet& net, const std::string& url, int& done, int64_t& code) {
             net.StartCoroutine(
                 net.runWWW<json>(url, "POST", "{}", std::nullopt, typed(done), failed(done, code)));
         }},
    };
}
}  // namespace

TEST_F(NetTest, EveryRoutineSendsItsRealTimeOut) {
    std::vector<engine::HttpRequest> sent;
    // Keeps a copy of each request as it is sent, so the time-outs can be compared before any
    // reply has come.
    ZPNet::s_onSendForTests = [&](const engine::HttpRequest& r) { sent.push_back(r); };
    const std::vector<Routine> routines = Routines();
    // Sized up front because the callbacks keep references to the elements; growing a vector later
    // would leave those dangling.
    std::vector<int> done(routines.size());
    std::vector<int64_t> codes(routines.size());
    for (size_t i = 0; i < routines.size(); ++i)
        routines[i].start(*net, server.Url("/api/game/v1/heartbeat/getinterval"), done[i], codes[i]);
    ASSERT_EQ(sent.size(), routines.size());
    for (size_t i = 0; i < routines.size(); ++i) {
        SCOPED_TRACE(routines[i].name);
        EXPECT_EQ(sent[i].timeoutSeconds, routines[i].seconds);
        EXPECT_EQ(sent[i].connectTimeoutSeconds, routines[i].seconds);
    }
    // Lets the requests finish while the vectors they write to still exist.
    Pump([&] {
        for (int d : done)
            if (d == 0) return false;
        return true;
    });
}

TEST_F(NetTest, AHeldReplyEndsEachRoutineAsNoAnswer) {
    // A fiftieth of the real time-outs: 0.1 s and 0.06 s.
    ZPNet::s_timeoutScaleForTests = 0.02;
    server.Hold("/held");
    const std::vector<Routine> routines = Routines();
    for (const Routine& r : routines) {
        SCOPED_TRACE(r.name);
        int done = 0;
        // Starts at a value that is no status, so a 0 afterwards must have been written by the
        // callback.
        int64_t code = -99;
        r.start(*net, server.Url("/held"), done, code);
        ASSERT_TRUE(Pump([&] { return done > 0; }));
        EXPECT_EQ(done, 1);
        EXPECT_EQ(code, 0) << "no answer arrived, so there is no status";
    }
    // Shows that the requests ended by their own time-out and not because the server let go.
    EXPECT_GT(server.holding(), 0) << "the handlers were still holding when the requests gave up";
}
