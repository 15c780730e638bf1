// Ad groups against the loopback cross-promotion server on the stepped clock: how each adList reply
// is taken, the retries on the game clock, and the media files downloaded in order, whole or not at
// all.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "crosspromo/crosspromo_fixture.h"
#include "crosspromo/file_res.h"
#include "engine/core/log.h"
#include "engine/services/files.h"

namespace crosspromotest {
namespace {

namespace fs = std::filesystem;
using testsupport::CrossPromoServer;
using Reply = CrossPromoServer::Reply;

constexpr const char* kAdList = "/api/sdk/v5/adList";

// The byte at i is seed + i % 23, so seed 'a' runs from a to w and starts over. Lost or shifted
// bytes then show in a comparison, and another seed gives different content at the same size.
std::string Bytes(size_t size, char seed) {
    std::string s(size, '\0');
    for (size_t i = 0; i < size; ++i)
        s[i] = static_cast<char>(seed + i % 23);
    return s;
}

// A folder that does not exist counts as holding no partial file; without that check the directory
// iterator would throw. Only the folder's own entries are looked at, not those of subfolders.
bool HasPartialFile(const fs::path& folder) {
    if (!fs::exists(folder)) return false;
    for (const auto& e : fs::directory_iterator(folder))
        if (e.path().filename().string().find(".part-") != std::string::npos) return true;
    return false;
}

class AdGroup : public CrossPromo {
public:
    fs::path media(const std::string& name) const { return dataDir() / "MoreGame" / name; }

    // All sites post to the same path, so requests are told apart by the "site" member of their
    // JSON body.
    size_t AdListRequests(const std::string& site) const {
        size_t n = 0;
        for (const auto& r : server.RequestsTo(kAdList))
            if (nlohmann::json::parse(r.body, nullptr, false).value("site", "") == site) ++n;
        return n;
    }
    std::vector<std::string> MediaRequests() const {
        // GET alone picks out the media downloads, because the protocol requests are POSTs. The
        // list keeps the order of the server's own record, which the tests on download order
        // depend on.
        std::vector<std::string> paths;
        for (const auto& r : server.requests())
            if (r.method == "GET") paths.push_back(r.path);
        return paths;
    }

    // Steps until `count` retries of method have run; returns, for each, the time from the moment it
    // was scheduled to the moment it ran, on the game clock.
    std::vector<double> RetryDelays(MoreGameGroup* group, const std::string& method, size_t count) {
        std::vector<double> scheduled, fired;
        // The wrapper takes the place of the group's own method under the same name: it notes the
        // time, then calls the real method, so the chain of retries goes on as it would without
        // the test.
        group->RegisterMethod(method, [this, group, method, &fired] {
            fired.push_back(now());
            if (method == "OnFetchMoreGame")
                group->OnFetchMoreGame();
            else
                group->OnDownloadVideo();
        });
        bool was = false;
        Pump(
            [&] {
                // Only the change from not scheduled to scheduled is noted, so a retry that waits
                // over many polls is counted once. The time is that of the poll that first saw it,
                // which is why the delays are compared with a tolerance.
                const bool is = group->IsInvoking(method);
                if (is && !was) scheduled.push_back(now());
                was = is;
                return fired.size() >= count;
            },
            20000);
        std::vector<double> delays;
        // The nth run belongs to the nth scheduling. If Pump gave up early, the shorter list sets
        // the length, and the missing delays show as a wrong count in ExpectDelays.
        for (size_t i = 0; i < fired.size() && i < scheduled.size(); ++i)
            delays.push_back(fired[i] - scheduled[i]);
        return delays;
    }
};

void ExpectDelays(const std::vector<double>& delays, const std::vector<double>& expected,
                  const std::string& name) {
    // A wrong count ends this helper before the loop can index past the shorter list. The
    // assertion leaves only the helper, so the calling test goes on with its next checks.
    ASSERT_EQ(delays.size(), expected.size()) << name;
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_NEAR(delays[i], expected[i], 1.5 * testsupport::kFrame) << name << ", retry " << i + 1;
}

// Each case fails every fetch in a way that counts as passing trouble. The first failure schedules
// a retry after 2 s and doubles the stored delay to 4, the second waits 4 and stores 8, the third
// waits 8 and stores 16, the value checked at the end.
TEST_F(AdGroup, RepliesThatRetryDoubleTheDelayOnTheGameClock) {
    struct Case {
        const char* name;
        std::function<void(AdGroup&, const std::string& site)> arrange;
    } cases[] = {
        {"no server",
         [](AdGroup& t, const std::string&) {
             // Starting a server and stopping it again yields an address with a real port where
             // nothing listens any more, so the connection fails without depending on a fixed port
             // number.
             testsupport::LoopbackServer gone;
             ASSERT_TRUE(gone.Start());
             const std::string url = gone.Url("");
             gone.Stop();
             t.Restart(url);
         }},
        {"status 500",
         [](AdGroup& t, const std::string& site) {
             // The body is a perfectly good ad reply, so the case passes only if the status is
             // judged before the body is used.
             t.server.ScriptAdList(site, {Reply{500, CrossPromoServer::Ad(t.Record()).body}});
         }},
        {"code not 0, with a record",
         [](AdGroup& t, const std::string& site) {
             t.server.ScriptAdList(site, {CrossPromoServer::Envelope(7, t.Record(), "busy")});
         }},
        {"data null",
         [](AdGroup& t, const std::string& site) {
             // Null data with code 0 is readable and means a retry; a reply in which "data" is
             // missing altogether is treated as unreadable and is not asked for again.
             t.server.ScriptAdList(site, {CrossPromoServer::Envelope(0, nullptr)});
         }},
        // Last: the held replies stay held until the end of the test.
        {"time-out",
         [](AdGroup& t, const std::string& site) {
             // The limit has to be set on the manager that Restart has just made, and before the
             // group sends its first request. The reply is held far longer than 0.2 s, so each
             // attempt ends by time-out.
             t.manager->limits.requestTimeoutSeconds = 0.2;
             t.server.ScriptAdList(site, {Reply{200, CrossPromoServer::Ad(t.Record()).body, true}});
         }},
    };
    for (const Case& c : cases) {
        const std::string site = std::string("Moregame_") + c.name;
        // A new manager for each case drops the groups and limits of the one before. It must come
        // before arrange, which changes the new manager or restarts once more with another
        // address.
        Restart();
        c.arrange(*this, site);
        MoreGameGroup* group = Site(site);
        ExpectDelays(RetryDelays(group, "OnFetchMoreGame", 3), {2, 4, 8}, c.name);
        EXPECT_EQ(group->state(), MoreGameState::Processing) << c.name;
        EXPECT_FLOAT_EQ(group->mNextFetchDelay, 16) << c.name;
    }
}

// A reply that arrives whole but makes no sense is not retried, unlike the failures in the test
// above: the group stays in Processing with nothing scheduled, and an error is logged.
TEST_F(AdGroup, UnreadableRepliesLeaveTheSiteProcessingForTheRun) {
    struct Case {
        const char* name;
        std::string body;
    } cases[] = {
        {"not JSON", "<html>busy</html>"},
        {"no data", R"({"code":500,"msg":"busy"})"},
        {"no code", R"({"msg":"ok","data":null})"},
        {"code as text", R"({"code":"0","msg":"ok","data":null})"},
        {"a list", R"([{"code":0}])"},
        {"a record that cannot be read", CrossPromoServer::Ad(Record().Format("Banner")).body},
        {"data a list", R"({"code":0,"msg":"ok","data":[]})"},
    };
    for (const Case& c : cases) {
        const std::string site = std::string("Moregame_") + c.name;
        server.ScriptAdList(site, {Reply{200, c.body}});
        engine::LogCapture log;
        MoreGameGroup* group = Site(site);
        // Both conditions are needed: the request has reached the server, and its reply has been
        // handed out on the client's side. Checking only the first could look at the group before
        // it has seen the reply.
        ASSERT_TRUE(Pump([&] { return AdListRequests(site) == 1 && http().pendingCount() == 0; })) << c.name;
        // The first retry would come after 2 s, so 30 s of game time is ample to show that none
        // was scheduled.
        Seconds(30);
        EXPECT_EQ(AdListRequests(site), 1u) << c.name << ": retried";
        EXPECT_EQ(group->state(), MoreGameState::Processing) << c.name;
        EXPECT_FALSE(group->IsInvoking()) << c.name;
        EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "cannot be read")) << c.name;
    }
    EXPECT_TRUE(MediaRequests().empty());
}

TEST_F(AdGroup, FetchesWithTheManagersHeadersAndDownloadsMediaInOrderWithoutThem) {
    // The builder calls name the icon first and the video last, while the downloads are expected
    // as video, images, ending and icon. The order therefore comes from the group and not from the
    // way the record was put together.
    const auto record = Record().Icon("c1").Ending("e1").Image("i1").Image("i2").Video("v1");
    // Every file has its own size and seed, so content saved under the wrong name fails the
    // comparison below.
    const std::pair<const char*, std::string> files[] = {
        {"v1.mp4", Bytes(70000, 'a')}, {"i1.png", Bytes(3000, 'b')}, {"i2.png", Bytes(4000, 'c')},
        {"e1.jpg", Bytes(5000, 'd')},  {"c1.png", Bytes(600, 'e')},
    };
    for (const auto& [name, bytes] : files)
        server.AddMedia(name, bytes);
    server.ScriptAdList("Moregame_home", {CrossPromoServer::Ad(record)});
    MoreGameGroup* group = Site("Moregame_home");
    ASSERT_TRUE(PumpUntil(group, MoreGameState::Completed));

    const auto adList = server.RequestsTo(kAdList);
    ASSERT_EQ(adList.size(), 1u);
    EXPECT_EQ(adList[0].body, R"({"site":"Moregame_home","deviceInfo":{"os":"linux","model":"desk"}})");
    EXPECT_EQ(adList[0].Header("Content-Type"), "application/json");
    EXPECT_EQ(adList[0].Header("bundleId"), "org.motocombat.game");
    EXPECT_EQ(adList[0].Header("version"), "v5.0.2");
    EXPECT_EQ(adList[0].Header("apiKey"), kApiKey);

    EXPECT_EQ(MediaRequests(), (std::vector<std::string>{"/media/v1.mp4", "/media/i1.png", "/media/i2.png",
                                                         "/media/e1.jpg", "/media/c1.png"}));
    for (const auto& r : server.requests())
        if (r.method == "GET") {
            // The key and the bundle id belong to the protocol requests only; media addresses come
            // from the ad record and must not receive them.
            EXPECT_FALSE(r.HasHeader("apiKey") || r.HasHeader("bundleId")) << r.path;
        }
    for (const auto& [name, bytes] : files)
        EXPECT_EQ(engine::Files::ReadAll(media(name)), bytes) << name;
    EXPECT_EQ(group->siteId, 11);
    EXPECT_EQ(group->material.adId, 101);
    EXPECT_EQ(group->data->dump(), record.json().dump());
}

TEST_F(AdGroup, CompletedOnlyOnceEveryFileIsThereAndAtOnceWithNone) {
    server.AddMedia("i1.png", Bytes(2000, 'a'));
    server.AddMedia("c1.png", Bytes(2000, 'b'), CrossPromoServer::Media::Held);
    server.ScriptAdList("Moregame_home", {CrossPromoServer::Ad(Record().Image("i1").Icon("c1"))});
    MoreGameGroup* group = Site("Moregame_home");
    // Files are fetched one after another, so once the server holds the icon's reply the image
    // before it has been dealt with. The group is then stopped at a known point, one file short of
    // Completed.
    ASSERT_TRUE(Pump([&] { return server.loopback().holding() == 1; }));
    Frames(30);
    EXPECT_EQ(group->state(), MoreGameState::Processing);
    EXPECT_TRUE(engine::Files::IsFile(media("i1.png")));
    // A file appears under its final name only when it is whole, so its existence alone tells the
    // group that it can be used.
    EXPECT_FALSE(engine::Files::Exists(media("c1.png")));
    server.Release();
    ASSERT_TRUE(PumpUntil(group, MoreGameState::Completed));
    EXPECT_TRUE(engine::Files::IsFile(media("c1.png")));

    // A record without media files is Completed in the frame its reply is handed out.
    server.ScriptAdList("Moregame_plain", {CrossPromoServer::Ad(Record(12, 102))});
    MoreGameGroup* plain = Site("Moregame_plain");
    // Nothing is pending before the request goes out either, so the wait first has to see a
    // request and only then the empty queue. Without this flag it would end at once, and the state
    // would be checked too early.
    bool sent = false;
    ASSERT_TRUE(Pump([&] {
        sent = sent || http().pendingCount() > 0;
        return sent && http().pendingCount() == 0;
    }));
    EXPECT_EQ(plain->state(), MoreGameState::Completed);
}

TEST_F(AdGroup, TwoGroupsShareAFileByItsHash) {
    server.AddMedia("shared.mp4", Bytes(9000, 'a'));
    server.AddMedia("own.png", Bytes(900, 'b'));
    server.ScriptAdList("Moregame_home", {CrossPromoServer::Ad(Record(11, 101).Video("shared"))});
    server.ScriptAdList("Moregame_video",
                        {CrossPromoServer::Ad(Record(12, 102).Video("shared").Image("own"))});
    MoreGameGroup* home = Site("Moregame_home");
    ASSERT_TRUE(PumpUntil(home, MoreGameState::Completed));
    // The second group is made only after the first is Completed, so the shared video is already
    // on disk and just own.png is left to fetch.
    MoreGameGroup* video = Site("Moregame_video");
    ASSERT_TRUE(PumpUntil(video, MoreGameState::Completed));
    EXPECT_EQ(MediaRequests(), (std::vector<std::string>{"/media/shared.mp4", "/media/own.png"}));
    EXPECT_EQ(home->material.video->diskPath, video->material.video->diskPath);
}

TEST_F(AdGroup, AHalfSentOrOversizedFileLeavesNothingAndIsTriedAgain) {
    struct Case {
        const char* name;
        std::string file;
        std::function<void(AdGroup&)> breakIt, mendIt;
    } cases[] = {
        {"half-sent video", "half.mp4",
         [](AdGroup& t) {
             t.server.AddMedia("half.mp4", Bytes(200000, 'a'), CrossPromoServer::Media::HalfSent);
         },
         [](AdGroup& t) { t.server.AddMedia("half.mp4", Bytes(200000, 'a')); }},
        {"video past its cap", "big.mp4",
         [](AdGroup& t) {
             // The file is one byte over the cap of 4999. Mending raises the cap to exactly 5000,
             // which shows that a file as large as its cap is accepted.
             t.server.AddMedia("big.mp4", Bytes(5000, 'b'));
             t.manager->limits.maxVideoBytes = 4999;
         },
         [](AdGroup& t) { t.manager->limits.maxVideoBytes = 5000; }},
        // The video of the same size passes: the caps are per kind of file.
        {"picture past its cap", "big.png",
         [](AdGroup& t) {
             t.server.AddMedia("fits.mp4", Bytes(5000, 'c'));
             t.server.AddMedia("big.png", Bytes(5000, 'd'));
             t.manager->limits.maxVideoBytes = 5000;
             t.manager->limits.maxPictureBytes = 1000;
         },
         [](AdGroup& t) { t.manager->limits.maxPictureBytes = 5000; }},
    };
    for (const Case& c : cases) {
        Restart();
        const std::string site = std::string("Moregame_") + c.name;
        // The record names a file by hash without an extension, so "half.mp4" gives "half"; the
        // extension decides below whether it goes in as a video or an image.
        const std::string hash = fs::path(c.file).stem().string();
        auto record = Record();
        if (c.file.ends_with(".png"))
            record.Video("fits").Image(hash);
        else
            record.Video(hash);
        // One busy reply first: the downloads go on from the delay the fetch left.
        server.ScriptAdList(site, {Reply{500, ""}, CrossPromoServer::Ad(record)});
        c.breakIt(*this);
        MoreGameGroup* group = Site(site);
        ASSERT_TRUE(Pump([&] { return group->IsInvoking("OnDownloadVideo"); }, 20000)) << c.name;
        EXPECT_FALSE(engine::Files::Exists(media(c.file))) << c.name;
        EXPECT_FALSE(HasPartialFile(dataDir() / "MoreGame")) << c.name;
        EXPECT_EQ(group->state(), MoreGameState::Processing) << c.name;
        // The busy reply waited 2 s and left 4; the failed download then waits those 4 s and
        // leaves 8. Fetches and downloads thus share one delay, which does not start over when a
        // fetch succeeds.
        EXPECT_FLOAT_EQ(group->mNextFetchDelay, 8) << c.name << ": the retry waits 4 s";

        // The mending happens while the retry is still waiting, so the next attempt is the first
        // one to meet the repaired file or the raised cap.
        c.mendIt(*this);
        ASSERT_TRUE(PumpUntil(group, MoreGameState::Completed)) << c.name;
        EXPECT_EQ(engine::Files::ReadAll(media(c.file))->size(), c.file == "half.mp4" ? 200000u : 5000u)
            << c.name;
        EXPECT_FALSE(HasPartialFile(dataDir() / "MoreGame")) << c.name;

        // Shown and let go, the group starts its next round from the first delay again.
        group->Display();
        group->Release();
        Frames(1);
        EXPECT_EQ(group->state(), MoreGameState::Processing) << c.name;
        EXPECT_FLOAT_EQ(group->mNextFetchDelay, 2) << c.name;
    }
}

}  // namespace
}  // namespace crosspromotest
