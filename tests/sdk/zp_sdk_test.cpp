// The SDK's core on the loopback game API: set-up once, the debug switch and addresses, the login
// token's home, the device identifier, the player group, logins and their headers.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <regex>
#include <set>

#include "app_run.h"
#include "engine/core/log.h"
#include "engine/core/process_reset.h"
#include "engine/services/device.h"
#include "engine/services/files.h"
#include "sdk_fixture.h"

using engine::LogLevel;
using nlohmann::json;
using Quillarbor::ZPLocalData;
using Quillarbor::ZPLoginResponse;
using Quillarbor::ZPSDK;
using Quillarbor::ZPUtils;
using sdktest::kAppId;
using sdktest::kAppKey;
using sdktest::SdkTest;
using testsupport::GameApiServer;

namespace {
constexpr const char* kLoginPath = "/api/game/v1/account/create";
constexpr const char* kTokenPath = "/api/game/v1/token/validate";
constexpr const char* kIntervalPath = "/api/game/v1/heartbeat/getinterval";

// What one login call heard back.
struct Heard {
    // The two counters stay separate so that a test can tell a single answer from a callback that
    // ran twice or from both callbacks running.
    int successes = 0;
    int failures = 0;
    int64_t code = 0;
    std::optional<ZPLoginResponse> reply;
    // The lambda keeps a pointer to this object, so the Heard has to stay in place until the reply
    // has come. The tests here hold it as a local and pump until calls() is above zero before they
    // leave its scope.
    ZPSDK::LoginSuccess OnSuccess() {
        return [this](const ZPLoginResponse& r) {
            ++successes;
            reply = r;
        };
    }
    ZPSDK::Failure OnFailure() {
        // Only the code is kept; the message is dropped, and a second failure would overwrite the
        // first code while the counter still shows it.
        return [this](int64_t c, const std::string&) {
            ++failures;
            code = c;
        };
    }
    // Either outcome raises the sum, so a wait on it also ends when a login that should succeed
    // fails, and the checks after it then report which one it was.
    int calls() const { return successes + failures; }
};

// A null token leaves the "token" member out of the data altogether instead of writing JSON null,
// which is how the header test gets a successful reply without a token.
std::string LoginReply(const char* token, const char* account) {
    json data = {{"account_id", account}, {"userId", "u"}};
    if (token) data["token"] = token;
    return GameApiServer::Envelope(0, "success", data);
}
}  // namespace

TEST(ZPSDKPlatform, TheOperatingSystemTextPicksThePlatform) {
    struct Case {
        const char* os;
        ZPSDK::PlatformKind platform;
        const char* osName;
    } cases[] = {
        {"Android OS 13 / API-33", ZPSDK::PlatformKind::Android, "android"},
        {"ANDROID 9", ZPSDK::PlatformKind::Android, "android"},
        {"Windows 11  (10.0.22000) 64bit", ZPSDK::PlatformKind::WindowsPlayer, "pc"},
        {"android on windows", ZPSDK::PlatformKind::Android, "android"},
        // Kept as the server has always been told: a desktop Linux or macOS reports the phone kind.
        {"Linux 6.1.0-18-amd64 (Debian GNU/Linux 12 (bookworm))", ZPSDK::PlatformKind::IPhonePlayer, "ios"},
        {"Mac OS X 14.2", ZPSDK::PlatformKind::IPhonePlayer, "ios"},
        {"", ZPSDK::PlatformKind::IPhonePlayer, "ios"},
    };
    // The match ignores case ("ANDROID 9") and android is decided ahead of windows, so "android on
    // windows" gives Android. A text with neither word, the empty one included, ends at
    // IPhonePlayer.
    for (const Case& c : cases) {
        const ZPSDK::PlatformInfo info = ZPSDK::PlatformOf(c.os);
        EXPECT_EQ(info.platform, c.platform) << c.os;
        // Both sides are C strings, so this macro compares the characters; EXPECT_EQ would compare
        // the two pointers.
        EXPECT_STREQ(info.osName, c.osName) << c.os;
    }
}

TEST_F(SdkTest, OnThisDesktopTheObjectReportsTheIosKind) {
    // The capture has to be open before Sdk() is called, because the two platform lines are
    // expected from bringing up the object alone, without any Init.
    engine::LogCapture log;
    ZPSDK& sdk = Sdk();
    EXPECT_EQ(sdk.node()->name(), "__zp_core_4.0.1__");
    EXPECT_EQ(sdk.OsName(), "ios");
    EXPECT_EQ(sdk.Platform(), ZPSDK::PlatformKind::IPhonePlayer);
    const std::string os = engine::Device::Of(engine())->operatingSystem();
    // The expected line is put together from the operating system text the device service reports
    // here, so the test does not depend on one machine's version.
    EXPECT_TRUE(log.Contains(LogLevel::Info, "[ZP]Application Platform : linux, " + os));
    EXPECT_TRUE(log.Contains(LogLevel::Info, "[ZP]Current Platform : IPhonePlayer"));
}

TEST_F(SdkTest, InitRunsOnceAndAsksForTheIntervalWithoutHeaders) {
    bridge->debugFlag = true;
    EXPECT_FALSE(Sdk().IsDebug()) << "before Init, whatever the bridge says";
    EXPECT_FALSE(Quillarbor::ZPNet::IsDebug());
    // A login before Init fails on the spot: the failure is counted with no pumping in between,
    // and no request goes out.
    Heard early;
    Sdk().LoginByThird("o", "a", "t", "app", early.OnSuccess(), early.OnFailure());
    EXPECT_EQ(early.failures, 1);
    EXPECT_TRUE(sent.empty());

    // Switched off again before the start, because the base address follows this flag: with it on,
    // GetBaseUrl() gives kTestApi instead of the loopback server whose requests are counted below.
    bridge->debugFlag = false;
    ZPSDK& sdk = Started();
    EXPECT_EQ(bridge->native.at("zp_app_id"), kAppId);
    // The second Init brings a different app, key and bridge, with the debug flag on. Each of them
    // would leave a trace if it were taken: another app id, a value written to the other bridge,
    // or IsDebug() turning true.
    auto other = std::make_shared<sdktest::FakeBridge>();
    other->debugFlag = true;
    sdk.Init(Quillarbor::ZPInitConfig("other-app", "other-key"), other);
    // The condition can't come true, so the pump runs to its limit and gives a request from the
    // second Init time to show up before the count is taken.
    Pump([] { return false; }, 30);
    EXPECT_EQ(sdk.sdkConfig()->appId(), kAppId);
    EXPECT_TRUE(other->native.empty());
    EXPECT_FALSE(sdk.IsDebug());

    const auto asked = server.requests(kIntervalPath);
    ASSERT_EQ(asked.size(), 1u);
    // Compared as raw text, so an extra member in the body fails the test as well as a wrong app
    // id.
    EXPECT_EQ(asked[0].body, R"({"app":"app-7"})");
    for (const char* header : {"Content-Type", "token"})
        EXPECT_FALSE(asked[0].HasHeader(header)) << header;

    // The debug switch and the address follow the bridge from now on.
    EXPECT_EQ(sdk.GetBaseUrl(), server.Base());
    // No Init follows this change, so the new values show that the flag is read from the bridge at
    // each call and not copied at the start. ZPNet has its own IsDebug(), which must agree.
    bridge->debugFlag = true;
    EXPECT_TRUE(sdk.IsDebug());
    EXPECT_TRUE(Quillarbor::ZPNet::IsDebug());
    EXPECT_EQ(sdk.GetBaseUrl(), sdktest::kTestApi);
}

TEST_F(SdkTest, TheLoginTokenLivesInTheSecretStoreAndLeavesTheDataFile) {
    // Here secret is what the store holds before the start and inFile what the data file holds,
    // with nullopt for an absent entry; token is what both the SDK and the store must give
    // afterwards.
    struct Case {
        const char* name;
        std::optional<std::string> secret;
        std::optional<std::string> inFile;
        std::string token;
    } cases[] = {
        {"moved from the file", std::nullopt, "old-tok-55", "old-tok-55"},
        {"the store wins over a stale copy", "new-tok-1", "stale-tok-0", "new-tok-1"},
        {"only in the store", "new-tok-1", std::nullopt, "new-tok-1"},
        {"nowhere", std::nullopt, std::nullopt, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        bridge->files.clear();
        // What the case before left in the store has to go before the restart, or its token would
        // win over the one this case puts in the file.
        std::filesystem::remove(dir / engine::SecretStore::kFileName);
        Restart();
        // Set between Restart() and Started(), because the move from the file to the store happens
        // during the start and has to find this value already there.
        if (c.secret) Secrets().Set(ZPSDK::kTokenSecret, *c.secret);
        json file = {{"ZP_UUID", "u-1"}};
        if (c.inFile) file["ZP_LOGIN_TOKEN"] = *c.inFile;
        bridge->files[ZPLocalData::kFileName] = file.dump();
        Started();
        EXPECT_EQ(Sdk().Token(), c.token);
        // In the "nowhere" case the store may have no entry at all; value_or turns that into the
        // empty text the case expects.
        EXPECT_EQ(Secrets().Get(ZPSDK::kTokenSecret).value_or(""), c.token);
        // The copy is blanked whether it was used or not: with "new-tok-1" in the store and
        // "stale-tok-0" in the file, the first is the token and the second is still wiped.
        if (c.inFile) {
            EXPECT_EQ(File()["ZP_LOGIN_TOKEN"], "") << "blanked and saved";
        }
        EXPECT_EQ(File()["ZP_UUID"], "u-1") << "nothing else of the file is lost";
        // Another start finds it where it went, and the file never gets it back.
        Restart();
        Started();
        EXPECT_EQ(Sdk().Token(), c.token);
        // An empty token has to be skipped, since searching for an empty string finds it at
        // position 0 and not npos.
        if (!c.token.empty()) {
            EXPECT_EQ(bridge->files[ZPLocalData::kFileName].find(c.token), std::string::npos);
            struct stat st {};
            ASSERT_EQ(::stat((dir / engine::SecretStore::kFileName).c_str(), &st), 0);
            // The mask drops the file type bits from st_mode and leaves the permissions; 0600 is
            // read and write for the owner and nothing for group or others.
            EXPECT_EQ(st.st_mode & 0777, 0600u) << "a file only the user may read";
        }
    }
}

TEST_F(SdkTest, ATokenTheSecretStoreCannotTakeStaysInTheFile) {
    // A folder where the secrets file should be: every write of the store fails.
    engine::LogCapture log;
    bridge->files[ZPLocalData::kFileName] = R"({"ZP_LOGIN_TOKEN":"old-tok-55"})";
    // The folder is made before Restart(), so the store meets it from its first access in the new
    // run.
    std::filesystem::create_directory(dir / engine::SecretStore::kFileName);
    Restart();
    Started();
    EXPECT_EQ(Sdk().Token(), "old-tok-55") << "still used for this run";
    EXPECT_EQ(File()["ZP_LOGIN_TOKEN"], "old-tok-55") << "not blanked while nothing else holds it";
    EXPECT_TRUE(log.Contains(LogLevel::Error, "could not be moved to the secret store"));

    // std::filesystem::remove deletes a directory only if it is empty, so the failed write must
    // have left nothing inside. With the folder gone, the next start can repeat the move, because
    // the token was left in the file.
    std::filesystem::remove(dir / engine::SecretStore::kFileName);
    Restart();
    Started();
    EXPECT_EQ(Secrets().Get(ZPSDK::kTokenSecret), "old-tok-55");
    EXPECT_EQ(File()["ZP_LOGIN_TOKEN"], "");
}

TEST_F(SdkTest, TheDeviceIdentifierIsMadeOnceInItsShape) {
    engine::LogCapture log;
    ZPSDK& sdk = Started();
    const std::string uuid = sdk.GetUUID();
    std::smatch parts;
    // The prefix, the 32 hex digits and the 19 last characters have fixed widths, so the clock
    // group is exactly what lies between them, even when the tail itself begins with a digit.
    ASSERT_TRUE(std::regex_match(uuid, parts, std::regex("mvk([0-9a-f]{32})([0-9]+)(.{19})"))) << uuid;
    // In a GUID written without dashes the version digit is the thirteenth, after groups of 8 and
    // 4, hence index 12; version 4 is the random kind.
    EXPECT_EQ(parts[1].str()[12], '4') << "a random GUID";
    EXPECT_EQ(parts[2].str(), std::to_string(sdktest::kNow));
    const std::string tail = parts[3].str();
    // The allowed set has 61 characters: 10 digits, 26 small letters and the 25 capitals from A to
    // Y.
    EXPECT_EQ(tail.find_first_not_of("0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXY"),
              std::string::npos)
        << tail;
    for (size_t i = 1; i < tail.size(); ++i)
        EXPECT_NE(tail[i], tail[i - 1]) << tail;
    EXPECT_EQ(uuid.size(), 64u);
    EXPECT_EQ(sdk.GetUUID(), uuid);
    EXPECT_EQ(File()["ZP_UUID"], uuid);

    Restart();
    EXPECT_EQ(Started().GetUUID(), uuid);
    // Each matching record adds one. The capture spans both starts, so a total of 1 shows that the
    // second run read the identifier back instead of making another.
    int made = 0;
    for (const auto& r : log.records())
        made += r.message == "[ZP]###Create UUID###";
    EXPECT_EQ(made, 1);
}

TEST(ZPUtilsRandomString, DrawsSixtyOneCharactersNeverTwiceInARow) {
    struct Case {
        const char* clock;
        // A null function stands for no override, which leaves GetRandomString on the local clock.
        std::function<int64_t()> ticks;
    } clocks[] = {
        {"the local clock", nullptr},
        // A frozen clock reseeds every position alike: only the redraw keeps neighbours apart.
        {"frozen at 0", [] { return int64_t{0}; }},
        {"frozen at all ones", [] { return int64_t{0x7fffffffffffffff}; }},
    };
    for (const Case& c : clocks) {
        SCOPED_TRACE(c.clock);
        // The source is a static member shared by the whole process, so it is set back to null
        // after the loop; otherwise later tests would draw with the last frozen clock.
        ZPUtils::localTicksSource = c.ticks;
        // Length 0 must give an empty text and length 1 has no neighbour to compare. 19 is the
        // length of the device identifier's tail, and 500 gives many neighbouring pairs.
        for (int length : {0, 1, 19, 500}) {
            const std::string text = ZPUtils::GetRandomString(length);
            ASSERT_EQ(text.size(), static_cast<size_t>(length));
            EXPECT_EQ(text.find('Z'), std::string::npos) << text;
            for (size_t i = 1; i < text.size(); ++i)
                ASSERT_NE(text[i], text[i - 1]) << text;
        }
    }
    ZPUtils::localTicksSource = nullptr;
    // The seed wraps in 32 bits, past any product of position, index and clock.
    EXPECT_EQ(ZPUtils::RandomStringSeed(1, 5, 7), 35u);
    // 18 * 60 is 1080, and 1080 * (2^32 - 1) leaves 2^32 - 1080 = 4294966216 once cut to 32 bits.
    EXPECT_EQ(ZPUtils::RandomStringSeed(18, 60, 0xffffffff), 4294966216u);
    // The low 32 bits of 0x100000005 are 5, so the seed is 2 * 3 * 5 = 30.
    EXPECT_EQ(ZPUtils::RandomStringSeed(2, 3, 0x100000005), 30u) << "only the clock's low 32 bits";
    // 65536 * 65536 is exactly 2^32, which wraps to 0.
    EXPECT_EQ(ZPUtils::RandomStringSeed(0x10000, 0x10000, 1), 0u);
}

TEST_F(SdkTest, ThePlayerGroupIsDrawnOnceAndKept) {
    std::set<int> seen;
    for (int install = 0; install < 24; ++install) {
        // Emptying the bridge's files makes the next start a new installation with no group drawn
        // yet.
        bridge->files.clear();
        Restart();
        ZPSDK& sdk = Started();
        // The group is drawn here, before any count is set, so the range checked is that of the
        // default: 0, 1 or 2.
        const int group = sdk.GetPlayerGroupID();
        ASSERT_GE(group, 0);
        ASSERT_LE(group, 2);
        seen.insert(group);
        // Raising the count after the draw changes the stored count to 5 but must not draw again;
        // a group once given stays with the installation, also over the restart below.
        sdk.SetPlayerGroupCount(5);
        EXPECT_EQ(sdk.GetPlayerGroupID(), group);
        EXPECT_EQ(File()["ZP_Player_Group_Count"], 5);
        EXPECT_EQ(File()["ZP_Player_Group_ID"], group);
        Restart();
        EXPECT_EQ(Started().GetPlayerGroupID(), group);
    }
    // If the three groups are equally likely, 24 installations all landing in the same one happens
    // about once in 3^23, or 94 billion, runs.
    EXPECT_GT(seen.size(), 1u) << "drawn, not fixed";

    for (int count : {1, 0, -4}) {
        SCOPED_TRACE(count);
        bridge->files.clear();
        Restart();
        // Here the count is set before the first GetPlayerGroupID(), so the draw uses it. A single
        // group leaves 0 as the one possible answer, and 0 and -4 must give the same.
        Started().SetPlayerGroupCount(count);
        EXPECT_EQ(Sdk().GetPlayerGroupID(), 0) << "fewer than one group counts as one";
    }
}

TEST_F(SdkTest, ALoginTheServerAcceptsKeepsTheTokenAndTheAccount) {
    ZPSDK& sdk = Started();
    Heard login;
    sdk.LoginByThird("open-1", "anon-1", "tarnwick", "app", login.OnSuccess(), login.OnFailure());
    ASSERT_TRUE(Pump([&] { return login.calls() > 0; }));
    ASSERT_EQ(login.successes, 1);
    EXPECT_EQ(login.failures, 0);
    EXPECT_EQ(sdk.Token(), GameApiServer::kLoginToken);
    EXPECT_EQ(Secrets().Get(ZPSDK::kTokenSecret), GameApiServer::kLoginToken);
    EXPECT_EQ(File()["ZP_LOGIN_UID"], "acc-1001");
    // On a mutable JSON object, operator[] yields null for a missing key, so this holds when the
    // key was left out. A token moved from the file leaves an empty string there instead.
    EXPECT_EQ(File()["ZP_LOGIN_TOKEN"], nullptr) << "never written to the file";
    ASSERT_TRUE(sdk.LoginResponse());
    EXPECT_EQ(sdk.LoginResponse()->sid, GameApiServer::kSessionId);
    EXPECT_EQ(sdk.LoginResponse()->expire, 7200.0);

    const auto asked = server.requests(kLoginPath);
    ASSERT_EQ(asked.size(), 1u);
    const json body = json::parse(asked[0].body);
    // The signature is worked out again from the received body and the app key. A fixed text would
    // not do, because the body carries the device identifier, which has random parts.
    EXPECT_EQ(body["sign"], GameApiServer::Sign(body, kAppKey));
    EXPECT_EQ(body["appKey"], kAppKey);
    // This member is the fixed "js"; the platform kind travels separately in client_os, with the
    // same "ios" that OsName() gives on this desktop.
    EXPECT_EQ(body["os"], "js");
    EXPECT_EQ(body["uuid"], sdk.GetUUID());
    EXPECT_EQ(body["client_os"], "ios");
    EXPECT_EQ(body["client_platform"], "app");
    EXPECT_EQ(body["track_id"], "");
    // The body carries the clock divided by 1000, while the device identifier holds the undivided
    // value.
    EXPECT_EQ(body["timestamp"], sdktest::kNow / 1000);
    EXPECT_FALSE(asked[0].HasHeader("token")) << "no token known yet";

    // The next start restores both; the token logs in again and binds, carried in the header.
    Restart();
    // The object is fetched anew because Restart() lies between; the earlier reference belongs to
    // the run that ended.
    ZPSDK& again = Started();
    EXPECT_EQ(again.Token(), GameApiServer::kLoginToken);
    // No login has been made in this run yet, so the response was rebuilt at the start from what
    // was saved, with the account id from ZP_LOGIN_UID.
    EXPECT_EQ(again.LoginResponse()->account_id, "acc-1001");
    Heard byToken;
    again.TokenLogin(byToken.OnSuccess(), byToken.OnFailure());
    std::optional<std::string> bound;
    int bindFailures = 0;
    again.BindOpenId(
        "login-open-9", [&](const std::string& text) { bound = text; },
        [&](int64_t, const std::string&) { ++bindFailures; });
    // Both calls are under way together and may be answered in either order, so the wait needs an
    // outcome from each.
    ASSERT_TRUE(Pump([&] { return byToken.calls() > 0 && (bound || bindFailures > 0); }));
    EXPECT_EQ(byToken.successes, 1);
    EXPECT_EQ(bound, "bound");
    EXPECT_EQ(bindFailures, 0);
    for (const char* path : {kTokenPath, "/api/game/v1/account/bindLoginOpenId"}) {
        const auto calls = server.requests(path);
        ASSERT_EQ(calls.size(), 1u) << path;
        EXPECT_EQ(calls[0].Header("token"), GameApiServer::kLoginToken) << path;
    }
    // The token login sends the token in its body as well as in the header.
    EXPECT_EQ(json::parse(server.requests(kTokenPath)[0].body)["token"], GameApiServer::kLoginToken);
}

TEST_F(SdkTest, ATokenTheServerNeverIssuedIsTurnedAway) {
    // A token left by another install or server: the token login and the bind that carry it are refused
    // by the server's own check, and the refusal reaches the callers.
    Secrets().Set(ZPSDK::kTokenSecret, "forged-tok-7");
    ZPSDK& sdk = Started();
    ASSERT_EQ(sdk.Token(), "forged-tok-7");
    Heard byToken;
    sdk.TokenLogin(byToken.OnSuccess(), byToken.OnFailure());
    std::optional<std::string> bound;
    int64_t bindCode = 0;
    sdk.BindOpenId(
        "login-open-9", [&](const std::string& text) { bound = text; },
        [&](int64_t code, const std::string&) { bindCode = code; });
    // Code 0 means success in the server's replies, so bindCode can start at 0 and any other value
    // marks a refusal.
    ASSERT_TRUE(Pump([&] { return byToken.calls() > 0 && (bound || bindCode != 0); }));
    EXPECT_EQ(byToken.successes, 0);
    EXPECT_EQ(byToken.failures, 1);
    EXPECT_EQ(byToken.code, GameApiServer::kBadToken);
    EXPECT_FALSE(bound);
    EXPECT_EQ(bindCode, GameApiServer::kBadToken);
    // The bind did reach the server with the unknown token in its header, so the refusal is the
    // server's answer and not a local check.
    EXPECT_EQ(server.requests("/api/game/v1/account/bindLoginOpenId").at(0).Header("token"), "forged-tok-7");
}

TEST_F(SdkTest, ARefusedLoginLeavesEveryStateAsItWas) {
    ZPSDK& sdk = Started();
    Heard first;
    sdk.LoginByThird("open-1", "anon-1", "tarnwick", "app", first.OnSuccess(), first.OnFailure());
    ASSERT_TRUE(Pump([&] { return first.calls() > 0; }));
    ASSERT_EQ(first.successes, 1);
    const std::string fileBefore = bridge->files.at(ZPLocalData::kFileName);
    // The number of writes is kept beside the content, because saving the same text again would
    // leave the content equal and go unnoticed.
    const int writesBefore = bridge->Count(std::string("write ") + ZPLocalData::kFileName);

    struct Case {
        const char* name;
        // Each entry only prepares the server, and runs inside the loop just before its login; run
        // while the table is built, the later scripts would replace the earlier ones.
        std::function<void()> refuse;
        // The code comes from the server's envelope (7) or the HTTP status (500) when there is one
        // to report; a reply that arrives but can't be used as login data gives -1.
        int64_t code;
    } cases[] = {
        {"a key the server does not know", [&] { server.ExpectApp(kAppId, "another-key"); },
         GameApiServer::kBadSign},
        {"HTTP 500", [&] { server.Script(kLoginPath, 500, "{}"); }, 500},
        {"an error code", [&] { server.Script(kLoginPath, 200, R"({"code":7,"msg":"banned"})"); }, 7},
        {"success without data", [&] { server.Script(kLoginPath, 200, R"({"code":0})"); }, -1},
        {"data of the wrong kind", [&] { server.Script(kLoginPath, 200, R"({"data":{"token":5}})"); }, -1},
        {"not JSON", [&] { server.Script(kLoginPath, 200, "<html>", "text/html"); }, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.refuse();
        Heard refused;
        // Other ids than in the first login, so that anything of this attempt written to the file
        // would make it differ from the snapshot.
        sdk.LoginByThird("open-2", "anon-2", "tarnwick", "app", refused.OnSuccess(), refused.OnFailure());
        ASSERT_TRUE(Pump([&] { return refused.calls() > 0; }));
        EXPECT_EQ(refused.successes, 0);
        EXPECT_EQ(refused.failures, 1);
        EXPECT_EQ(refused.code, c.code);
        EXPECT_EQ(sdk.Token(), GameApiServer::kLoginToken);
        EXPECT_EQ(Secrets().Get(ZPSDK::kTokenSecret), GameApiServer::kLoginToken);
        EXPECT_EQ(sdk.LoginResponse()->account_id, "acc-1001");
        EXPECT_EQ(bridge->files.at(ZPLocalData::kFileName), fileBefore);
        EXPECT_EQ(bridge->Count(std::string("write ") + ZPLocalData::kFileName), writesBefore);
        // Both ways of refusing are undone after each case, whichever was used, so the next one
        // starts from a server that would accept the login.
        server.Unscript(kLoginPath);
        server.ExpectApp(kAppId, kAppKey);
    }
}

TEST_F(SdkTest, HeadersFallBackToTheNativeTokenThenGoWithout) {
    using Headers = engine::HttpHeaders;
    const Headers plain{{"Content-Type", "application/json"}};
    ZPSDK& sdk = Started();
    {
        engine::LogCapture log;
        EXPECT_EQ(sdk.GetBaseHeader(), plain);
        EXPECT_TRUE(log.Contains(LogLevel::Warning, "[ZP]Token is null"));
    }
    bridge->native["zp_user_token"] = "native-tok-3";
    // The login below carries this token in its header, so the server is told to accept it.
    server.AcceptToken("native-tok-3");
    EXPECT_EQ(sdk.GetBaseHeader(),
              (Headers{{"Content-Type", "application/json"}, {"token", "native-tok-3"}}));
    // GetBaseHeader() not only sends the native token but takes it over as the SDK's own, which is
    // why Token() now gives it.
    EXPECT_EQ(sdk.Token(), "native-tok-3");

    // A login reply without a token clears it; the native one stands in again, then nothing.
    server.Script(kLoginPath, 200, LoginReply(nullptr, "acc-2"));
    Heard login;
    sdk.LoginByThird("open-1", "anon-1", "tarnwick", "app", login.OnSuccess(), login.OnFailure());
    ASSERT_TRUE(Pump([&] { return login.calls() > 0; }));
    ASSERT_EQ(login.successes, 1);
    EXPECT_EQ(server.requests(kLoginPath)[0].Header("token"), "native-tok-3");
    // The bridge still holds native-tok-3 at this point, yet Token() is empty: the fallback
    // happens when headers are built, not when the token is read.
    EXPECT_EQ(sdk.Token(), "");
    // The entry is removed from the store, not kept with an empty value.
    EXPECT_EQ(Secrets().Get(ZPSDK::kTokenSecret), std::nullopt);
    EXPECT_EQ(File()["ZP_LOGIN_UID"], "acc-2");
    bridge->native.erase("zp_user_token");
    // A fresh capture, so the warning found below must come from this call and not from the one at
    // the top of the test.
    engine::LogCapture log;
    EXPECT_EQ(sdk.GetBaseHeader(), plain);
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "[ZP]Token is null"));
}

TEST_F(SdkTest, OfLoginsInFlightTogetherTheLastReplyWins) {
    server.Script(kLoginPath, 200, LoginReply("tok-third", "acc-third"));
    server.Script(kTokenPath, 200, LoginReply("tok-renewed", "acc-renewed"));
    ZPSDK& sdk = Started();
    std::vector<std::string> order;
    // Dereferencing the optional token is fine here because both scripted replies carry one.
    auto heard = [&](const ZPLoginResponse& r) { order.push_back(*r.token); };
    sdk.LoginByThird("open-1", "anon-1", "tarnwick", "app", heard, nullptr);
    sdk.TokenLogin(heard, nullptr);
    ASSERT_TRUE(Pump([&] { return order.size() == 2; }));
    // The order of the two replies is not fixed, so the expected state is taken from the one heard
    // last. Token, store and account must all come from that same reply, not a mix.
    const std::string last = order.back();
    EXPECT_EQ(sdk.Token(), last);
    EXPECT_EQ(Secrets().Get(ZPSDK::kTokenSecret), last);
    EXPECT_EQ(File()["ZP_LOGIN_UID"], last == "tok-third" ? "acc-third" : "acc-renewed");
}

TEST(ZPSDKOnTheApplication, InitWritesTheAppIdAndTheDataFileThroughTheApplicationObject) {
    testsupport::TempDir dir;
    // This test has no fixture to reset the process for it, so it does so itself before the run
    // and again after the inner block has destroyed the run and the capture.
    engine::ResetProcess();
    {
        sdktest::AppRun run(dir.path());
        engine::LogCapture log;
        ZPSDK* sdk = ZPSDK::Instance();
        ASSERT_NE(sdk, nullptr);
        sdk->Init(Quillarbor::ZPInitConfig(kAppId, kAppKey), run.app());
        EXPECT_EQ(run.app()->GetKeyValueFromNativeCode("zp_app_id"), kAppId);
        EXPECT_FALSE(sdk->IsDebug()) << "the desktop bridge is never in debug mode";
        // Read from the real folder and before GetUUID() is called, so the identifier found in it
        // was written during Init and not on the first request for it.
        const auto text = engine::Files::ReadAll(dir / ZPLocalData::kFileName);
        ASSERT_TRUE(text);
        EXPECT_EQ(json::parse(*text)["ZP_UUID"], sdk->GetUUID());
        EXPECT_TRUE(log.Contains(LogLevel::Info, std::string("[ZP][ZPSDK] init...") + kAppId));
    }
    engine::ResetProcess();
}
