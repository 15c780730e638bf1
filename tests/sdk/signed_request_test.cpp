// The signed bodies of the game API: the SDK's SHA-1, the digest over the sorted member values with a
// fixed clock, absent and empty members, and what reaches the log.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "engine/core/log.h"
#include "sdk/zp_bind_open_id_request.h"
#include "sdk/zp_login_request.h"
#include "sdk/zp_token_reqest.h"
#include "sdk/zp_utils.h"

using namespace Quillarbor;
using json = nlohmann::ordered_json;

namespace {
// The Unix clock stands at the given second for the test's length.
class FixedClock {
public:
    // Replaces the process-wide time source, so every request built in the scope reads this
    // second. The lambda keeps its own copy of the value.
    explicit FixedClock(int64_t seconds) {
        ZPUtils::unixSecondsSource = [seconds] { return seconds; };
    }
    // Takes the pinned second away at the end of the scope, also after a failed ASSERT, so later
    // tests don't inherit it. It clears the source instead of restoring an earlier one, so two
    // clocks must not overlap.
    ~FixedClock() { ZPUtils::unixSecondsSource = nullptr; }
};
}  // namespace

TEST(ZPUtils, SHA1GivesTheStandardVectorsInLowerCaseHex) {
    // The last text is 56 bytes long: with SHA-1's 0x80 byte and 8-byte length it needs 65, so the
    // padding spills into a second 64-byte block. The empty text is padding alone.
    struct Case {
        const char* text;
        const char* digest;
    } cases[] = {
        {"", "da39a3ee5e6b4b0d3255bfef95601890afd80709"},
        {"abc", "a9993e364706816aba3e25717850c26c9cd0d89d"},
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         "84983e441c3bd26ebaae4aa1f95129e5e54670f1"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ZPUtils::SHA1(c.text), c.digest) << '"' << c.text << '"';
}

TEST(SignedRequest, DigestIsTheSortedValuesThenTheKey) {
    // The signed text joins the values in the order of their member names, not of the values: app,
    // appKey, os, timestamp, token, uuid gives A K js 1700000 T U, and the key follows once more
    // at the end. A null key adds nothing in either place, as the last case shows. The timestamp
    // is the clock divided by 1000 and cut off: 1700000999 still gives 1700000, 1700001000 gives
    // 1700001.
    struct Case {
        const char* name;
        int64_t unixSeconds;
        std::function<std::unique_ptr<ZPBaseRequest>()> make;
        const char* signedText;
        json members;  // what the body holds besides "timestamp" and "sign"
        int64_t timestamp;
    } cases[] = {
        {"token login", 1700000000, [] { return std::make_unique<ZPTokenReqest>("A", "K", "js", "U", "T"); },
         "A"
         "K"
         "js"
         "1700000"
         "T"
         "U"
         "K",
         json::parse(R"({"app": "A", "appKey": "K", "os": "js", "uuid": "U", "token": "T"})"), 1700000},
        {"login", 1700000999,
         [] {
             // The track id R precedes the third part P in the arguments, but in the signed text P
             // comes first, because third_part sorts before track_id.
             return std::make_unique<ZPLoginRequest>("A", "K", "js", "U", "O", "N", "R", "P", "android",
                                                     "app");
         },
         "A"
         "K"
         "android"
         "app"
         "js"
         "N"
         "O"
         "P"
         "1700000"
         "R"
         "U"
         "K",
         json::parse(R"({"app": "A", "appKey": "K", "os": "js", "uuid": "U", "third_open_id": "O",
             "third_part": "P", "third_anonymous_open_id": "N", "client_os": "android", "client_platform": "app",
             "track_id": "R"})"),
         1700000},
        {"bind open id", 1700001000, [] { return std::make_unique<ZPBindOpenIdRequest>("A", "K", "L"); },
         "A"
         "K"
         "L"
         "1700001"
         "K",
         json::parse(R"({"app": "A", "appKey": "K", "login_open_id": "L"})"), 1700001},
        {"no app key", 1700000000,
         [] { return std::make_unique<ZPBindOpenIdRequest>("A", std::nullopt, "L"); },
         "A"
         "L"
         "1700000",
         json::parse(R"({"app": "A", "appKey": null, "login_open_id": "L"})"), 1700000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FixedClock clock(c.unixSeconds);
        const auto request = c.make();
        const json body = request->CreateData(true);
        json expected = c.members;
        // Appended last because equality of ordered_json also compares member order: the body must
        // hold its own members as listed, then the timestamp, then the sign.
        expected["timestamp"] = c.timestamp;
        expected["sign"] = ZPUtils::SHA1(c.signedText);
        EXPECT_EQ(body, expected);
        // JSON equality would let 1700000.0 pass for 1700000, so the integer type is checked by
        // itself.
        EXPECT_TRUE(body["timestamp"].is_number_integer());
        // Create sends the same body as text.
        EXPECT_EQ(json::parse(request->Create(true)), expected);
    }
}

TEST(SignedRequest, AbsentAnonymousIdIsSentAsNullAndAnEmptyOneAddsNothing) {
    FixedClock clock(1700000000);
    // The login text of the table above without N: nothing stands between js and O, so both cases
    // share one sign though their bodies differ.
    const std::string signedText = "AKandroidappjsOP1700000RUK";
    struct Case {
        const char* name;
        std::optional<std::string> anonymousId;
        json sent;
    } cases[] = {
        {"absent", std::nullopt, nullptr},
        {"empty", std::string(), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ZPLoginRequest request("A", "K", "js", "U", "O", c.anonymousId, "R", "P", "android", "app");
        const json body = request.CreateData(true);
        // Reading a missing member of a const JSON object is undefined, so its presence is settled
        // first.
        ASSERT_TRUE(body.contains("third_anonymous_open_id"));
        EXPECT_EQ(body["third_anonymous_open_id"], c.sent);
        EXPECT_EQ(body["sign"], ZPUtils::SHA1(signedText));
    }
}

// Create(false) still appends the key, so its text ends in K. CreateData(false) drops that last K,
// but the K after A stays, being the value of the appKey member.
TEST(SignedRequest, CreateSignsWithTheKeyWhateverItsArgument) {
    FixedClock clock(1700000000);
    ZPTokenReqest request("A", "K", "js", "U", "T");
    EXPECT_EQ(json::parse(request.Create(false))["sign"], ZPUtils::SHA1("AKjs1700000TUK"));
    // Only CreateData heeds it.
    EXPECT_EQ(request.CreateData(false)["sign"], ZPUtils::SHA1("AKjs1700000TU"));
}

TEST(SignedRequest, TheLogNeverCarriesTheKeyTheTokenOrTheSign) {
    FixedClock clock(1700000000);
    const std::string key = "key-7f3a9c", token = "tok-b41e22";
    ZPTokenReqest tokenLogin("app-1", key, "js", "uuid-1", token);
    ZPLoginRequest login("app-1", key, "js", "uuid-1", "open-1", "anon-1", "track-1", "third-1", "android",
                         "app");
    ZPBindOpenIdRequest bind("app-1", key, "login-1");
    // The logged text is the signed text without the token and without the key in both its places:
    // for the token login, app, os, timestamp and uuid remain.
    struct Case {
        const char* name;
        const ZPBaseRequest& request;
        const char* logged;
    } cases[] = {
        {"token login", tokenLogin, "[ZP]sign values: app-1js1700000uuid-1"},
        {"login", login, "[ZP]sign values: app-1androidappjsanon-1open-1third-11700000track-1uuid-1"},
        {"bind open id", bind, "[ZP]sign values: app-1login-11700000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine::LogCapture log;
        const std::string sign = c.request.CreateData(true)["sign"];
        const std::string sentSign = json::parse(c.request.Create(false))["sign"];
        ASSERT_FALSE(log.records().empty());
        EXPECT_EQ(log.records().front().message, c.logged);
        EXPECT_EQ(log.records().front().level, engine::LogLevel::Info);
        for (const std::string& secret : {key, token, sign, sentSign})
            EXPECT_FALSE(log.Contains(secret)) << secret;
    }
}
