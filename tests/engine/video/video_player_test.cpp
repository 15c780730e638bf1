// The video stand-in: the length read from MP4 headers, preparing on a later frame, playing for that
// length on unscaled time with its events, pause and resume, loops, audio track switches, and files
// it cannot play.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/video/video_file_info.h"
#include "engine/video/video_player.h"
#include "support/engine_fixture.h"
#include "support/temp_content.h"

using namespace engine;

namespace {

std::string Be(uint64_t v, int bytes) {
    std::string s;
    for (int i = bytes - 1; i >= 0; --i)
        s += char((v >> (8 * i)) & 0xff);
    return s;
}
std::string Box(const std::string& type, const std::string& body) {
    return Be(8 + body.size(), 4) + type + body;
}
std::string WideBox(const std::string& type, const std::string& body) {
    return Be(1, 4) + type + Be(16 + body.size(), 8) + body;
}
// A movie header: version 0 with 32-bit times, or version 1 with 64-bit ones.
std::string Mvhd(uint32_t scale, uint64_t duration, bool wide = false) {
    std::string body = wide ? Be(1, 1) + Be(0, 3) + Be(0, 8) + Be(0, 8) + Be(scale, 4) + Be(duration, 8)
                            : Be(0, 1) + Be(0, 3) + Be(0, 4) + Be(0, 4) + Be(scale, 4) + Be(duration, 4);
    return Box("mvhd", body + std::string(80, '\0'));
}
std::string Mp4(const std::string& moovBody, bool moovLast = false) {
    std::string ftyp = Box("ftyp", "isom" + Be(0, 4) + "isomavc1");
    std::string mdat = Box("mdat", std::string(1000, 'x'));
    std::string moov = Box("moov", Box("trak", "") + moovBody);
    return moovLast ? ftyp + mdat + moov : ftyp + moov + mdat;
}

TEST(VideoFileLength, FromTheMovieHeader) {
    testsupport::TempContent dir;
    struct Case {
        const char* name;
        std::string bytes;
        double seconds;  // < 0: an error containing `error`
        const char* error;
    };
    const Case cases[] = {
        {"version 0", Mp4(Mvhd(1000, 2500)), 2.5, ""},
        {"version 1", Mp4(Mvhd(600, 18000, true)), 30.0, ""},
        {"movie box after the media", Mp4(Mvhd(90000, 90000 * 15), true), 15.0, ""},
        {"64-bit box sizes", Box("ftyp", "isom") + WideBox("mdat", "xx") + WideBox("moov", Mvhd(10, 45)), 4.5,
         ""},
        {"not a movie", "just some text, long enough to look at", -1, "not an MP4"},
        {"no movie header", Mp4(Box("udta", "")), -1, "no movie header"},
        {"cut short", Mp4(Mvhd(1000, 2500)).substr(0, 60), -1, "movie header"},
        {"box larger than the file", Be(500, 4) + "moov" + Mvhd(1000, 2500), -1, "not an MP4"},
        {"duration left open", Mp4(Mvhd(1000, 0xFFFFFFFFu)), -1, "leaves the duration open"},
        {"no time scale", Mp4(Mvhd(0, 2500)), -1, "without a time scale"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto file = dir.Write(std::string(c.name) + ".mp4", c.bytes);
        double seconds = -7;
        std::string error;
        bool ok = ReadVideoLength(file, seconds, error);
        EXPECT_EQ(ok, c.seconds >= 0) << error;
        if (ok)
            EXPECT_DOUBLE_EQ(seconds, c.seconds);
        else
            EXPECT_NE(error.find(c.error), std::string::npos) << error;
    }
    std::string error;
    double seconds = 0;
    EXPECT_FALSE(ReadVideoLength(dir.root() / "missing.mp4", seconds, error));
    EXPECT_EQ(error, "no such file");
}

class VideoTest : public testsupport::EngineTest {
protected:
    testsupport::TempContent dir;
    std::vector<std::string> events;
    VideoPlayer* player = nullptr;

    void SetUp() override {
        Node* n = engine.CreateNode("VideoPlayer");
        n->SetActive(false);
        player = n->AddComponent<VideoPlayer>();
        player->playOnAwake = false;
        player->url = dir.Write("ad.mp4", Mp4(Mvhd(1000, 1000))).string();  // 1 s
        player->prepareCompleted.Subscribe([this](VideoPlayer*) { events.push_back("prepared"); });
        player->started.Subscribe([this](VideoPlayer*) { events.push_back("started"); });
        player->loopPointReached.Subscribe([this](VideoPlayer*) { events.push_back("loop"); });
        player->errorReceived.Subscribe(
            [this](VideoPlayer*, const std::string& e) { events.push_back("error: " + e); });
        n->SetActive(true);
    }
    void Quarters(int n) { Frames(n, 0.25); }
};

TEST_F(VideoTest, PlaysForItsLengthOnUnscaledTimeWithItsEvents) {
    LogCapture log;
    engine.time().SetTimeScale(0.f);
    player->Play();
    EXPECT_TRUE(events.empty()) << "preparing finishes on a later frame, never in the call";
    EXPECT_FALSE(player->isPrepared());
    Quarters(1);
    EXPECT_EQ(events, (std::vector<std::string>{"prepared", "started"}));
    EXPECT_TRUE(player->isPlaying());
    EXPECT_DOUBLE_EQ(player->length(), 1.0);
    EXPECT_TRUE(log.Contains(LogLevel::Info, "plays for 1 s without a decoder"));
    Quarters(2);
    EXPECT_DOUBLE_EQ(player->time(), 0.5);
    player->Pause();
    Quarters(2);
    EXPECT_TRUE(player->isPaused());
    EXPECT_DOUBLE_EQ(player->time(), 0.5);
    player->Play();
    Quarters(2);
    EXPECT_FALSE(player->isPlaying());
    EXPECT_DOUBLE_EQ(player->time(), 1.0);
    EXPECT_EQ(events, (std::vector<std::string>{"prepared", "started", "started", "loop"}));
    player->Play();
    EXPECT_DOUBLE_EQ(player->time(), 0.0) << "played out, it starts over";
    EXPECT_TRUE(player->isPlaying());
}

TEST_F(VideoTest, LoopsAndRestartsWhenSwitchedOffAndOn) {
    player->isLooping = true;
    player->playOnAwake = true;
    player->node()->SetActive(false);
    player->node()->SetActive(true);  // as the ad view does to start it
    Quarters(10);
    EXPECT_TRUE(player->isPlaying());
    EXPECT_DOUBLE_EQ(player->time(), 0.25);
    EXPECT_EQ(std::count(events.begin(), events.end(), "loop"), 2);
    player->SetEnabled(false);
    EXPECT_FALSE(player->isPlaying());
    EXPECT_FALSE(player->isPrepared());
    player->SetEnabled(true);
    Quarters(1);
    EXPECT_TRUE(player->isPlaying());
    EXPECT_DOUBLE_EQ(player->time(), 0.0);
}

TEST_F(VideoTest, PauseWhilePreparingKeepsItFromStarting) {
    player->Play();
    player->Pause();
    Quarters(2);
    EXPECT_TRUE(player->isPrepared());
    EXPECT_FALSE(player->isPlaying());
    EXPECT_EQ(events, (std::vector<std::string>{"prepared"}));
}

TEST_F(VideoTest, FilesItCannotPlayAreOneLineAndAnErrorEvent) {
    struct Case {
        std::string url;
        const char* error;
    };
    const Case cases[] = {
        {(dir.root() / "gone.mp4").string(), "no such file"},
        {"file://" + dir.Write("clip.webm", "\x1a\x45\xdf\xa3 webm").string(), "not an MP4"},
        {"https://example.invalid/ad.mp4", "only local files"},
        {"", "no url"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        events.clear();
        LogCapture log;
        player->url = c.url;
        player->Play();
        Quarters(2);
        ASSERT_EQ(events.size(), 1u);
        EXPECT_NE(events[0].find(c.error), std::string::npos) << events[0];
        EXPECT_EQ(log.Count(LogLevel::Error), 1u);
        EXPECT_FALSE(player->isPlaying());
        EXPECT_FALSE(player->isPrepared());
    }
}

TEST_F(VideoTest, AudioTracksKeepTheirSwitches) {
    player->SetControlledAudioTrackCount(2);
    player->EnableAudioTrack(1, false);
    player->SetDirectAudioMute(0, true);
    EXPECT_EQ(player->controlledAudioTrackCount(), 2);
    EXPECT_TRUE(player->IsAudioTrackEnabled(0));
    EXPECT_FALSE(player->IsAudioTrackEnabled(1));
    EXPECT_TRUE(player->GetDirectAudioMute(0));
    EXPECT_FALSE(player->GetDirectAudioMute(1));
    player->SetDirectAudioMute(7, true);  // no such track: nothing happens
    EXPECT_FALSE(player->GetDirectAudioMute(7));
    EXPECT_FALSE(player->IsAudioTrackEnabled(-1));
}

}  // namespace
