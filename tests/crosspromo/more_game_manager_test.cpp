// The cross-promotion manager against the loopback cross-promotion server on the stepped clock:
// Setup and the launch, the groups it names, readiness, the reports raised by the views' events and
// a click's action, with the key kept out of every log line.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "crosspromo/manager_fixture.h"
#include "engine/audio/audio_system.h"
#include "engine/core/log.h"
#include "engine/core/node.h"
#include "engine/core/scene.h"
#include "engine/services/files.h"

namespace crosspromotest {
namespace {

namespace fs = std::filesystem;
using testsupport::CrossPromoServer;
using Reply = CrossPromoServer::Reply;

constexpr int64_t kSiteId = 9007199254740993;  // 2^53 + 1: no double holds it
// This is 2^62 + 1, which also fits a signed 64-bit integer but no double, so rounding anywhere on
// the way from reply to report would change it.
constexpr int64_t kAdId = 4611686018427387905;

// The key must not be empty, because an empty text is found at the start of every message and
// would fail each record. Messages of all levels and tags are searched.
void ExpectNoKey(const engine::LogCapture& log, const std::string& key) {
    for (const auto& record : log.records())
        EXPECT_EQ(record.message.find(key), std::string::npos) << "[" << record.tag << "] " << record.message;
}

// Sorted: requests under way together reach the server in any order.
std::vector<std::string> Bodies(const CrossPromoServer& server, const std::string& path) {
    std::vector<std::string> bodies;
    for (const auto& r : server.RequestsTo(path))
        bodies.push_back(r.body);
    std::sort(bodies.begin(), bodies.end());
    return bodies;
}

TEST_F(ManagerTest, WithoutABridgeInstanceMakesOneManagerOfItsOwnKeptAcrossScenes) {
    EXPECT_EQ(manager->node()->name(), MoreGameManager::kNodeName);
    EXPECT_EQ(MoreGameManager::Instance(), manager);
    // The weak reference would be empty if the scene change destroyed the manager. Together with
    // the comparison after it, this tells a manager that was kept from one that was quietly made
    // anew.
    engine::Weak<MoreGameManager> kept = manager;
    engine->scenes().RegisterScene("GameScene", [](engine::Scene&) { return true; });
    engine->scenes().LoadScene("GameScene");
    Frames(2);
    ASSERT_TRUE(kept);
    EXPECT_EQ(MoreGameManager::Instance(), manager);
}

// One pass through the whole path: the launch names two sites, each fetches its ad, and the group
// with an image downloads it before it is ready. The views' events are then raised by hand, with
// no view on screen, and must each lead to the right report.
TEST_F(ManagerTest, FromSetupToReadyGroupsAndTheReportsOfTheirViews) {
    engine::LogCapture log;
    server.SetSites({"Moregame_home", "Moregame_splash"});
    server.AddMedia("i1.png", std::string(3000, 'p'));
    server.ScriptAdList("Moregame_home", {CrossPromoServer::Ad(Record(kSiteId, kAdId).Image("i1"))});
    server.ScriptAdList("Moregame_splash", {CrossPromoServer::Ad(Record(12, 102).Format("Splash"))});
    Setup();
    ASSERT_TRUE(Pump([&] { return manager->IsNativeReady("Moregame_home") && manager->IsSplashReady(); }));

    // The order of the headers is only seen on the client's side.
    const engine::HttpHeaders headers = {{"Content-Type", "application/json"},
                                         {"bundleId", "org.motocombat.game"},
                                         {"version", "v5.0.2"},
                                         {"apiKey", kApiKey}};
    ASSERT_FALSE(sent.empty());
    EXPECT_TRUE(sent[0].url.ends_with(kAppLaunch));
    // The observer sees the protocol requests only: the image is downloaded in this test too, yet
    // all entries here are POSTs with the full set of headers.
    for (const auto& request : sent) {
        EXPECT_EQ(request.method, "POST") << request.url;
        EXPECT_EQ(request.headers, headers) << request.url;
        EXPECT_GT(request.timeoutSeconds, 0) << request.url;
    }
    const auto launches = server.RequestsTo(kAppLaunch);
    ASSERT_EQ(launches.size(), 1u);
    EXPECT_EQ(launches[0].body, R"({"deviceInfo":{"os":"linux","model":"desk"}})");
    EXPECT_EQ(launches[0].Header("apiKey"), kApiKey);
    EXPECT_EQ(Bodies(server, "/api/sdk/v5/adList"),
              (std::vector<std::string>{
                  R"({"site":"Moregame_home","deviceInfo":{"os":"linux","model":"desk"}})",
                  R"({"site":"Moregame_splash","deviceInfo":{"os":"linux","model":"desk"}})"}));
    EXPECT_EQ(server.RequestsTo("/media/i1.png").size(), 1u);
    EXPECT_TRUE(fs::exists(dataDir() / "MoreGame" / "i1.png"));
    // The id is compared as an integer after going through the reply, the group and the cache. Had
    // it passed through a double, it would have come back as 9007199254740992.
    EXPECT_EQ(Cache()["Moregame_home"]["siteId"], kSiteId);
    EXPECT_TRUE(Cache().contains("Moregame_splash"));
    EXPECT_TRUE(log.Contains("success to get moregame data."));

    MoreGameGroup* home = manager->GetValidMoreGame("Moregame_home", MoreGameFormat::Native);
    ASSERT_NE(home, nullptr);
    // The events belong to the view class and not to one view, so raising them with a group is
    // enough to reach the manager.
    MoreGameView::onDisplay.Raise(home);
    MoreGameView::onClick.Raise(home);
    MoreGameView::onFeedback.Raise(home, "too loud");
    MoreGameView::onFeedback.Raise(home, "");
    // Two feedback requests alone would not prove that the display and click reports have arrived;
    // waiting for the manager to be idle covers those as well.
    ASSERT_TRUE(Pump([&] { return server.RequestsTo("/api/sdk/v5/feedback").size() == 2 && Idle(); }));

    // The text ends with a comma so that either the device part or a "content" member can follow
    // it. Feedback with an empty text leaves "content" out and has the same body as a display or
    // click report.
    const std::string ids = R"({"siteId":9007199254740993,"adId":4611686018427387905,)";
    const std::string device = R"("deviceInfo":{"os":"linux","model":"desk"}})";
    EXPECT_EQ(Bodies(server, "/api/sdk/v5/display"), std::vector<std::string>{ids + device});
    EXPECT_EQ(Bodies(server, "/api/sdk/v5/click"), std::vector<std::string>{ids + device});
    EXPECT_EQ(Bodies(server, "/api/sdk/v5/feedback"),
              (std::vector<std::string>{ids + R"("content":"too loud",)" + device, ids + device}))
        << "sorted, as the server got them: the one with content first";
    EXPECT_EQ(opened, std::vector<std::string>{"https://example.org/app"});
    for (const auto& r : server.requests())
        if (r.method == "POST") {
            EXPECT_EQ(r.Header("apiKey"), kApiKey) << r.path;
        }
    ExpectNoKey(log, kApiKey);
}

TEST_F(ManagerTest, ASecondSetupChangesNothingAndSendsNoSecondLaunch) {
    server.SetSites({"Moregame_home"});
    Setup();
    // Both the key and the device information differ from the first call, so either one taken over
    // would show in the headers or the stored object checked below.
    Setup("ffffffffffffffffffffffffffffffffffffffff", R"({"os":"other"})");
    bool otherCallback = false;
    manager->Setup(
        "ffffffffffffffffffffffffffffffffffffffff", "{}", nullptr, [](const std::string&) {},
        [](const std::string&) {}, [&](bool) { otherCallback = true; });
    ASSERT_TRUE(Pump([&] { return server.RequestsTo(kAppLaunch).size() == 1 && Idle(); }));
    // The wait would let a second launch show itself, had the later calls scheduled one instead of
    // sending it at once.
    Seconds(20);
    EXPECT_EQ(server.RequestsTo(kAppLaunch).size(), 1u);
    EXPECT_EQ(LaunchesSent(), 1u);
    // The key is the last of the headers, so the back of the list shows which Setup filled it.
    EXPECT_EQ(manager->httpHeader.back().second, kApiKey);
    EXPECT_EQ(manager->deviceInfo->dump(), R"({"os":"linux","model":"desk"})");
    // Showing a full-screen ad is the way to find out which callback the manager holds: the
    // recorder of the first Setup must get the call, and the one from the third must not.
    MoreGameView::onDisplay.Raise(ReadyGroup("Moregame_full", MoreGameFormat::Interstitial));
    EXPECT_EQ(fullScreen, std::vector<bool>{true});
    EXPECT_FALSE(otherCallback);
}

// A launch that gets no proper HTTP answer is tried again with a doubling delay. One that is
// answered, but with a refusal or something unreadable, is logged as a warning and left alone for
// the run.
TEST_F(ManagerTest, TransportFailuresRetryTheLaunchAfterTwoFourEightSecondsOthersNever) {
    struct Case {
        const char* name;
        std::function<void(ManagerTest&)> arrange;
        bool retries;
        const char* logged;
    } cases[] = {
        {"no server",
         [](ManagerTest& t) {
             testsupport::LoopbackServer gone;
             ASSERT_TRUE(gone.Start());
             const std::string url = gone.Url("");
             gone.Stop();
             t.Restart(url);
         },
         true, "failed to get moregame data : "},
        {"status 503",
         [](ManagerTest& t) {
             t.server.ScriptAppLaunch({Reply{503, "busy"}});
         },
         true, "failed to get moregame data : "},
        {"code not 0",
         [](ManagerTest& t) { t.server.ScriptAppLaunch({CrossPromoServer::Envelope(3, nullptr, "no app")}); },
         false, "failed to get moregame data : no app"},
        {"not JSON",
         [](ManagerTest& t) {
             t.server.ScriptAppLaunch({Reply{200, "<html>"}});
         },
         false, "failed to get moregame data : the reply is not a JSON object"},
        {"nested too deep",
         [](ManagerTest& t) {
             // The arrays sit inside an otherwise valid site entry, so only the depth can be the
             // reason for refusing the reply.
             t.server.ScriptAppLaunch(
                 {Reply{200, R"({"code":0,"data":[{"site":"Moregame_home","x":)" + std::string(100000, '[') +
                                 std::string(100000, ']') + "}]}"}});
         },
         false, "nested more than"},
        {"data not a list",
         [](ManagerTest& t) {
             // The nested braces build a JSON object with the one member "site", not a list, which
             // makes the reply valid except for the type of its data.
             t.server.ScriptAppLaunch({CrossPromoServer::Envelope(0, {{"site", "a"}})});
         },
         false, "\"data\" is not a list"},
        {"code not 0 without msg",
         [](ManagerTest& t) {
             t.server.ScriptAppLaunch({Reply{200, R"({"code":1})"}});
         },
         false, "without \"msg\""},
        // Last: the held replies stay held until the end of the test.
        {"time-out",
         [](ManagerTest& t) {
             t.manager->limits.requestTimeoutSeconds = 0.2;
             t.server.ScriptAppLaunch({Reply{200, CrossPromoServer::Envelope(0, {}).body, true}});
         },
         true, "failed to get moregame data : "},
    };
    for (const Case& c : cases) {
        Restart();
        // The server lives through all the cases while the manager does not, so the replies
        // scripted by the previous case are cleared before the next one is arranged.
        server.ScriptAppLaunch({});
        c.arrange(*this);
        engine::LogCapture log;
        // The server's record also runs on from case to case, so the launches of this case are
        // counted from here.
        const size_t before = server.RequestsTo(kAppLaunch).size();
        Setup();
        if (c.retries) {
            const std::vector<double> delays = LaunchRetryDelays(3);
            ASSERT_EQ(delays.size(), 3u) << c.name;
            // The expected delay is 2 << i, which gives 2, 4 and 8 s for i = 0, 1 and 2. The
            // stored delay has doubled once more by then, to 16.
            for (size_t i = 0; i < 3; ++i)
                EXPECT_NEAR(delays[i], 2 << i, 1.5 * testsupport::kFrame) << c.name << ", retry " << i + 1;
            EXPECT_EQ(manager->mNextFetchDelay, 16) << c.name;
        } else {
            ASSERT_TRUE(Pump([&] { return server.RequestsTo(kAppLaunch).size() == before + 1 && Idle(); }))
                << c.name;
            // Even the first four retries would all fall within 2 + 4 + 8 + 16 = 30 s, so 40 s
            // without a second request shows that the launch was given up.
            Seconds(40);
            EXPECT_EQ(server.RequestsTo(kAppLaunch).size(), before + 1) << c.name << ": retried";
            EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, c.logged)) << c.name;
        }
        EXPECT_TRUE(log.Contains(c.logged)) << c.name;
        ExpectNoKey(log, kApiKey);
    }
}

TEST_F(ManagerTest, TheLaunchDelayStopsAtTheLargestIntInsteadOfOverflowing) {
    testsupport::LoopbackServer gone;
    ASSERT_TRUE(gone.Start());
    const std::string url = gone.Url("");
    gone.Stop();
    Restart(url);
    // INT_MAX / 2 + 1 is 1073741824, the smallest delay whose double, 2147483648, no longer fits
    // an int. Signed overflow is undefined in C++, so the delay has to be capped before it is
    // doubled.
    manager->mNextFetchDelay = INT_MAX / 2 + 1;
    Setup();
    ASSERT_TRUE(Pump([&] { return manager->IsInvoking("OnLaunch"); }));
    EXPECT_EQ(manager->mNextFetchDelay, INT_MAX);
    // The retry now waits for more than a billion seconds, so it is cancelled and the launch is
    // called by hand. The second failure starts from INT_MAX itself and must leave it there.
    manager->CancelInvoke("OnLaunch");
    manager->OnLaunch();
    ASSERT_TRUE(Pump([&] { return manager->IsInvoking("OnLaunch"); }));
    EXPECT_EQ(manager->mNextFetchDelay, INT_MAX);
}

TEST_F(ManagerTest, CachedGroupsComeFirstAndASiteNamedTwiceGetsOneGroup) {
    server.SetSites({"Moregame_old"});
    server.ScriptAdList("Moregame_old", {CrossPromoServer::Ad(Record(21, 201))});
    Setup();
    ASSERT_TRUE(Pump([&] { return manager->IsNativeReady("Moregame_old"); }));

    // The next run: the launch no longer names the cached site, and names a new one twice.
    Restart();
    // The new site is named twice in one reply, and the cached one not at all, so this run covers
    // both a repeated name and a site the server has dropped.
    server.SetSites({"Moregame_new", "Moregame_new"});
    server.ScriptAdList("Moregame_new", {CrossPromoServer::Ad(Record(31, 301))});
    Setup();
    ASSERT_TRUE(Pump([&] { return manager->IsNativeReady("Moregame_new") && Idle(); }));
    std::vector<std::string> sites;
    for (const auto& [site, group] : manager->mAdGroups)
        sites.push_back(site);
    // The groups keep the order in which they were made: the cached one first, then the one from
    // the launch. Sorted by name they would stand the other way round.
    EXPECT_EQ(sites, (std::vector<std::string>{"Moregame_old", "Moregame_new"}));
    std::vector<MoreGameGroup*> groups;
    // The components are counted as well as the entries, since a second group for the repeated
    // site could hang on the node without being listed.
    manager->node()->GetComponents(groups);
    EXPECT_EQ(groups.size(), 2u);
    // An empty site name asks for the first ready group of the format, so the cached group, first
    // in the order, is the one returned.
    EXPECT_EQ(manager->GetValidMoreGame("", MoreGameFormat::Native), manager->GetGroup("Moregame_old"));
    EXPECT_EQ(manager->GetValidMoreGame("", MoreGameFormat::Native)->siteId, 21);
    EXPECT_TRUE(manager->IsNativeReady("Moregame_old")) << "kept though the launch left it out";
    // The group is ready, but as a native card. Readiness depends on the format as well as on the
    // site.
    EXPECT_FALSE(manager->IsSplashReady("Moregame_old"));
    EXPECT_FALSE(manager->IsNativeReady("Moregame_none"));
    EXPECT_FALSE(manager->IsRewardVideoReady());
    EXPECT_FALSE(manager->IsInterstitialReady());
}

TEST_F(ManagerTest, WithNoNetworkTheLaunchRetriesWhileCachedGroupsStayReady) {
    server.SetSites({"Moregame_home"});
    server.AddMedia("i1.png", std::string(500, 'x'));
    server.ScriptAdList("Moregame_home", {CrossPromoServer::Ad(Record().Image("i1"))});
    Setup();
    ASSERT_TRUE(Pump([&] { return manager->IsNativeReady("Moregame_home"); }));

    testsupport::LoopbackServer gone;
    ASSERT_TRUE(gone.Start());
    const std::string url = gone.Url("");
    gone.Stop();
    Restart(url);
    Setup();
    // No frame has run since Setup, so the group can only come from the cache, which Setup
    // restores before any reply is in.
    EXPECT_TRUE(manager->IsNativeReady("Moregame_home")) << "restored with its file";
    // Three failed launches go by before readiness is checked again, so the failures are shown to
    // leave the cached group untouched.
    const std::vector<double> delays = LaunchRetryDelays(3);
    ASSERT_EQ(delays.size(), 3u);
    EXPECT_NEAR(delays[2], 8, 1.5 * testsupport::kFrame);
    EXPECT_TRUE(manager->IsNativeReady("Moregame_home"));
    EXPECT_EQ(manager->GetValidMoreGame("", MoreGameFormat::Native), manager->GetGroup("Moregame_home"));
}

TEST_F(ManagerTest, FullScreenFormatsMuteAndHideTheBannerWhileShownNativeCardsNever) {
    Setup();
    auto& audio = engine::AudioSystem::Of(*engine);
    const struct {
        MoreGameFormat format;
        bool fullScreen;
    } cases[] = {{MoreGameFormat::Native, false},
                 {MoreGameFormat::Splash, true},
                 {MoreGameFormat::RewardVideo, true},
                 {MoreGameFormat::Interstitial, true}};
    for (const auto& c : cases) {
        const std::string name = std::string("format ") + std::to_string(static_cast<int>(c.format));
        MoreGameGroup* group = ReadyGroup("Moregame_" + name, c.format);
        fullScreen.clear();
        // A starting volume of 0.6 differs from both values the manager sets, 0 while shown and 1
        // once closed. A native card that touched the volume at either moment would be noticed.
        audio.SetListenerVolume(0.6f);
        const size_t displays = server.RequestsTo("/api/sdk/v5/display").size();
        MoreGameView::onDisplay.Raise(group);
        EXPECT_FLOAT_EQ(audio.listenerVolume(), c.fullScreen ? 0.f : 0.6f) << name;
        MoreGameView::onClosed.Raise(group);
        EXPECT_FLOAT_EQ(audio.listenerVolume(), c.fullScreen ? 1.f : 0.6f) << name;
        // A full-screen ad calls back twice, true when shown and false when closed; a native card
        // must not call at all, so its list stays empty.
        const std::vector<bool> expected =
            c.fullScreen ? std::vector<bool>{true, false} : std::vector<bool>{};
        EXPECT_EQ(fullScreen, expected) << name;
        ASSERT_TRUE(Pump([&] { return server.RequestsTo("/api/sdk/v5/display").size() == displays + 1; }))
            << name;
        // Waiting until nothing is under way gives a report sent on closing the time to arrive, so
        // the count after it would catch one.
        EXPECT_TRUE(Pump([&] { return Idle(); }));
        EXPECT_EQ(server.RequestsTo("/api/sdk/v5/display").size(), displays + 1)
            << name << ": closing reports";
    }
}

TEST_F(ManagerTest, AClickActsByTargetTypeOpensOnlyWebAddressesAndInstallsOnlyAWholePackage) {
    Setup();
    // An install is accepted only for a file inside this folder, so the packages of the good cases
    // are written here and the one that must be refused goes next to it.
    const fs::path packages = dataDir() / "temp_apk";
    fs::create_directories(packages);
    ASSERT_TRUE(engine::Files::WriteAll(packages / "638000000000000000_42", std::string(4096, 'k')));
    ASSERT_TRUE(engine::Files::WriteAll(packages / "empty", std::string()));
    // Two cases point at this file, once directly and once through the folder and "..". The second
    // path begins with the folder's name as text, so a plain comparison of prefixes would let it
    // through.
    ASSERT_TRUE(engine::Files::WriteAll(dataDir() / "elsewhere.apk", std::string(4096, 'k')));
    const std::string package = (packages / "638000000000000000_42").string();

    using F = MoreGameFormat;
    using T = MoreGameTargetType;
    // The last three lists are the calls expected on the recorders. An empty list means the action
    // must not happen, and an unset apkDiskPath stands for a group that never had a package.
    struct Case {
        const char* name;
        F format;
        T target;
        std::string url;
        std::optional<std::string> apkDiskPath;
        std::vector<std::string> opened, storePages, installs;
    } cases[] = {
        {"https", F::Native, T::Url, "https://example.org/app", {}, {"https://example.org/app"}, {}, {}},
        {"http", F::Splash, T::Url, "http://example.org/a?b=1", {}, {"http://example.org/a?b=1"}, {}, {}},
        {"javascript", F::Native, T::Url, "javascript:alert(1)", {}, {}, {}, {}},
        {"file", F::Interstitial, T::Url, "file:///etc/passwd", {}, {}, {}, {}},
        {"intent", F::Native, T::Url, "intent://scan/#Intent;scheme=zxing;end", {}, {}, {}, {}},
        {"empty", F::Native, T::Url, "", {}, {}, {}, {}},
        {"store page", F::Native, T::App_Store_App, "", {}, {}, {"id1234"}, {}},
        {"video with its package", F::RewardVideo, T::Downloadable_App, "", package, {}, {}, {package}},
        {"interstitial with its package",
         F::Interstitial,
         T::Downloadable_App,
         "",
         package,
         {},
         {},
         {package}},
        {"video, package not yet there",
         F::RewardVideo,
         T::Downloadable_App,
         "",
         (packages / "638000000000000001_7").string(),
         {},
         {},
         {}},
        {"video, no package path", F::RewardVideo, T::Downloadable_App, "", {}, {}, {}, {}},
        {"video, empty package",
         F::RewardVideo,
         T::Downloadable_App,
         "",
         (packages / "empty").string(),
         {},
         {},
         {}},
        {"video, package outside its folder",
         F::RewardVideo,
         T::Downloadable_App,
         "",
         (dataDir() / "elsewhere.apk").string(),
         {},
         {},
         {}},
        {"video, path climbing out",
         F::RewardVideo,
         T::Downloadable_App,
         "",
         (packages / ".." / "elsewhere.apk").string(),
         {},
         {},
         {}},
        {"native card", F::Native, T::Downloadable_App, "", package, {}, {}, {}},
        {"splash", F::Splash, T::Downloadable_App, "", package, {}, {}, {}},
    };
    for (const Case& c : cases) {
        // Each case has a site of its own, so it gets a new group and nothing set on an earlier
        // one carries over.
        MoreGameGroup* group = ReadyGroup(std::string("Moregame_") + c.name, c.format, c.target);
        group->url = c.url;
        group->appid = "id1234";
        group->apkDiskPath = c.apkDiskPath;
        // The recorders belong to the fixture and collect over the whole test, so they are emptied
        // before each click.
        opened.clear();
        storePages.clear();
        installs.clear();
        engine::LogCapture log;
        const size_t clicks = server.RequestsTo("/api/sdk/v5/click").size();
        MoreGameView::onClick.Raise(group);
        // The action is checked straight after the event, with no frame in between: it happens
        // within the call, while the report to the server goes out over the following frames.
        EXPECT_EQ(opened, c.opened) << c.name;
        EXPECT_EQ(storePages, c.storePages) << c.name;
        EXPECT_EQ(installs, c.installs) << c.name;
        if (c.target == T::Url && c.opened.empty()) {
            EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "not http or https: not opened")) << c.name;
        }
        // This includes the native card and the splash, whose package is present and whole: for
        // those formats the click does not look for one and logs the same line.
        if (c.target == T::Downloadable_App && c.installs.empty()) {
            EXPECT_TRUE(log.Contains("no downloaded package")) << c.name;
        }
        // The report does not depend on the action, so it must also arrive for addresses that were
        // refused and packages that were missing.
        EXPECT_TRUE(Pump([&] { return server.RequestsTo("/api/sdk/v5/click").size() == clicks + 1; }))
            << c.name << ": the click report still goes";
    }
}

TEST_F(ManagerTest, SetupAlwaysReturnsDeviceInformationThatIsNoObjectIsSentAsEmpty) {
    // The list holds broken JSON as well as valid JSON of the wrong kind, a list, a text and a
    // number. Both are replaced by an empty object and logged, and neither stops the launch.
    for (const char* device : {"not json", "[1,2]", "\"text\"", "", "{\"a\":", "7"}) {
        Restart();
        engine::LogCapture log;
        const size_t before = server.RequestsTo(kAppLaunch).size();
        Setup(kApiKey, device);
        EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "not a JSON object")) << device;
        ASSERT_TRUE(Pump([&] { return server.RequestsTo(kAppLaunch).size() == before + 1; })) << device;
        EXPECT_EQ(server.RequestsTo(kAppLaunch).back().body, R"({"deviceInfo":{}})") << device;
    }
}

TEST_F(ManagerTest, AnUnreadableCacheRestoresNothingAndTheLaunchStillGoes) {
    // The first text is not JSON and the next two are not objects. The last one is a proper object
    // whose record has an id that is no number, so it fails later, when the group is read.
    for (const char* cached : {"{not json", "[]", "\"x\"", R"({"Moregame_home":{"siteId":"eleven"}})"}) {
        Restart();
        store().SetString(manager->mBufferLocalPrefsKey, cached);
        store().Save();
        const size_t before = server.RequestsTo(kAppLaunch).size();
        Setup();
        // Asked without a site, this covers all groups, including one made for a record that could
        // not be read.
        EXPECT_FALSE(manager->IsNativeReady()) << cached;
        EXPECT_TRUE(Pump([&] { return server.RequestsTo(kAppLaunch).size() == before + 1; })) << cached;
    }
}

TEST_F(ManagerTest, AKeyOfAnotherFormOrNoServerLeavesTheClientIdleAndTheKeyUnlogged) {
    // Two of the keys are 39 and 41 characters long. Those with the hyphen and the space have 40,
    // so there the character alone is the reason for refusal. The last literal is split because a
    // hex escape takes in all hex digits that follow, and the 2 would become part of it.
    const std::string wrong[] = {
        "",
        "0123456789abcdefghij0123456789ABCDEFGHI",
        "0123456789abcdefghij0123456789ABCDEFGHIJK",
        "0123456789abcdefghij-123456789ABCDEFGHIJ",
        "0123456789abcdefghij 123456789ABCDEFGHIJ",
        "0123456789abcdefghij\xc3\xa9"
        "23456789ABCDEFGHI",
    };
    struct Case {
        std::string name, key, api;
    };
    std::vector<Case> cases;
    for (const std::string& key : wrong)
        cases.push_back({"key '" + key + "'", key, server.BaseUrl()});
    cases.push_back({"no server", kApiKey, ""});
    // Not loopback by name, yet it reaches the test's own server: a key sent there would show.
    std::string offMachine = server.BaseUrl();
    offMachine.replace(offMachine.find("127.0.0.1"), 9, "0.0.0.0");
    cases.push_back({"plain http off this machine", kApiKey, offMachine});
    for (const Case& c : cases) {
        Restart(c.api);
        server.SetSites({"Moregame_home"});
        const size_t before = server.requests().size();
        // Restart makes a new manager but leaves the fixture's list of requests as it was, so it
        // is emptied here for each case.
        sent.clear();
        engine::LogCapture log;
        Setup(c.key);
        EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "no ads this run")) << c.name;
        // A click on a ready group would normally send a report at once, so this tries a second
        // way out besides the launch.
        MoreGameView::onClick.Raise(ReadyGroup("Moregame_idle", MoreGameFormat::Native));
        Seconds(10);
        EXPECT_EQ(server.requests().size(), before) << c.name;
        // The observer is checked besides the server, since a request handed to the web client but
        // lost on the way would not show in the server's record.
        EXPECT_TRUE(sent.empty()) << c.name;
        EXPECT_FALSE(manager->IsInvoking("OnLaunch")) << c.name;
        EXPECT_TRUE(manager->httpHeader.empty()) << c.name;
        // An empty key would be found in every message, so it is skipped. The search uses the
        // first 30 bytes only, so a key that was logged cut short is still found.
        if (c.key.size() > 3) ExpectNoKey(log, c.key.substr(0, 30));
    }
}

}  // namespace
}  // namespace crosspromotest

namespace crosspromotest {
namespace {

// A hostile launch reply: thousands of sites, each twice. Only the first few distinct ones become
// groups, one warning names the rest, and their first fetches go out a frame apart.
TEST_F(ManagerTest, ALaunchReplyOfThousandsOfSitesMakesOnlyAFewSpreadOverFrames) {
    std::vector<std::string> sites;
    // Halving i names each site twice in a row: 0 and 1 give Moregame_0, 2 and 3 give Moregame_1,
    // and so on up to 10000 distinct names.
    for (int i = 0; i < 20000; ++i)
        sites.push_back("Moregame_" + std::to_string(i / 2));
    server.SetSites(sites);
    engine::LogCapture log;
    Setup();
    // The count is taken from the requests handed to the web client, so it rises in the very frame
    // a fetch goes out and includes the retries.
    auto adLists = [&] {
        size_t n = 0;
        for (const auto& r : sent)
            if (r.url.ends_with("/api/sdk/v5/adList")) ++n;
        return n;
    };
    size_t mostInAFrame = 0;
    // The test steps the engine itself instead of using Pump, because it has to compare the count
    // before and after every single frame. The loop covers 20 s of game time.
    for (int frame = 0; frame < static_cast<int>(20 / testsupport::kFrame); ++frame) {
        const size_t before = adLists();
        testsupport::AwaitAnswers(http(),
                                  [this] { return static_cast<size_t>(server.loopback().holding()); });
        engine->Step(testsupport::kFrame);
        // The first fetches of the reply's sites; retries follow their own replies.
        if (frame * testsupport::kFrame < 1) mostInAFrame = std::max(mostInAFrame, adLists() - before);
    }
    std::vector<std::string> made;
    for (const auto& [site, group] : manager->mAdGroups)
        made.push_back(site);
    // The sites kept are the first five distinct names in the order of the reply; the repeats
    // between them do not use up a place.
    EXPECT_EQ(made, (std::vector<std::string>{"Moregame_0", "Moregame_1", "Moregame_2", "Moregame_3",
                                              "Moregame_4"}));
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "left out"));
    // Exactly 1 also rules out 0, so the fetches did start within the first second.
    EXPECT_EQ(mostInAFrame, 1u) << "the sites' fetches went out on one frame";
    // Each site asks again after 2, 4, 8, 16 s while the server has nothing.
    EXPECT_GE(adLists(), made.size());
    // With delays of 2, 4, 8 and 16 s the retries fall about 2, 6, 14 and 30 s after the first
    // fetch. Three of them fit into the 20 s, so a site sends at most four requests, and the five
    // together at most 20.
    EXPECT_LE(adLists(), made.size() * 4);
}

}  // namespace
}  // namespace crosspromotest
