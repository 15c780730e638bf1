// The video player on the generated test videos: the length read from MP4 headers, preparing on a later
// frame, the pictures and tones the generator drew at their times, playing on unscaled time with its
// events, pause and resume, loops, per-track mute straight to the device, one texture for every
// picture, and files it cannot play.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/audio/audio_system.h"
#include "engine/audio/null_audio_backend.h"
#include "engine/core/log.h"
#include "engine/render/render_system.h"
#include "engine/render/render_texture.h"
#include "engine/resources/audio_clip.h"
#include "engine/resources/texture.h"
#include "engine/video/video_decoder.h"
#include "engine/video/video_file_info.h"
#include "engine/video/video_player.h"
#include "support/engine_fixture.h"
#include "support/mp4_file.h"
#include "support/temp_content.h"
#include "support/test_video.h"

using namespace engine;

namespace {

// Writes the lowest `bytes` bytes of `v`, highest first, the byte order of MP4 fields: Be(500, 4)
// gives 00 00 01 F4. Bits above the field are dropped silently, so a value must fit its width.
std::string Be(uint64_t v, int bytes) {
    std::string s;
    for (int i = bytes - 1; i >= 0; --i)
        s += char((v >> (8 * i)) & 0xff);
    return s;
}
// The size field counts its own 8-byte header as well as the body, so an empty box such as `trak`
// below has size 8.
std::string Box(const std::string& type, const std::string& body) {
    return Be(8 + body.size(), 4) + type + body;
}
// A 32-bit size of 1 tells the reader that the real size follows the type as 64 bits. The header
// is then 16 bytes long, and the size counts all of them.
std::string WideBox(const std::string& type, const std::string& body) {
    return Be(1, 4) + type + Be(16 + body.size(), 8) + body;
}
// A movie header: version 0 with 32-bit times, or version 1 with 64-bit ones.
std::string Mvhd(uint32_t scale, uint64_t duration, bool wide = false) {
    // Version and flags, then the creation and modification times, the time scale and the
    // duration. Version 1 widens the two times and the duration to 8 bytes but leaves the scale at
    // 4, so the scale sits at a different offset in the two versions.
    std::string body = wide ? Be(1, 1) + Be(0, 3) + Be(0, 8) + Be(0, 8) + Be(scale, 4) + Be(duration, 8)
                            : Be(0, 1) + Be(0, 3) + Be(0, 4) + Be(0, 4) + Be(scale, 4) + Be(duration, 4);
    // The remaining 80 bytes (rate, volume, matrix and so on) are zeros. They bring the version 0
    // body to its standard 100 bytes, 108 with the box header.
    return Box("mvhd", body + std::string(80, '\0'));
}
// An empty `trak` comes before `moovBody`, so a reader must step over a sibling to find the movie
// header. With `moovLast` it must also pass the 1008-byte media box first.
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
    // The length is duration over time scale: 18000 / 600 = 30 s. "cut short" keeps 60 bytes: 24
    // of ftyp, 8 for the moov header, 8 of trak, 8 for the mvhd header and 12 of its body, so the
    // file ends right before the time scale. The oversized box claims 500 bytes in a file of 116.
    // A duration with all 32 bits set is the format's mark for an unknown length, not a very long
    // film.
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
        // No case expects -7, so a reader that reports success without writing the length is
        // caught.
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

// What tools/videogen.py drew: 15 frames a second, 2 s, a ground, two blocks and a moving square.
constexpr double kFps = 15;
// Colour channels run from 0 to 1, so the 8-bit values are divided by 255.
const Color kGround(20 / 255.f, 30 / 255.f, 90 / 255.f);
const Color kRed(220 / 255.f, 40 / 255.f, 40 / 255.f);
const Color kGreen(40 / 255.f, 200 / 255.f, 60 / 255.f);
const Color kYellow(230 / 255.f, 210 / 255.f, 40 / 255.f);
const Color kMagenta(220 / 255.f, 40 / 255.f, 220 / 255.f);
const Color kWhite(1, 1, 1);

// Lossy coding moves colours a little, never from one of the drawn colours to another.
::testing::AssertionResult Near(const Texture& picture, int x, int y, const Color& want) {
    const Color got = picture.GetPixel(x, y);
    // The worst single channel decides, so a large error in one cannot be averaged away by the
    // other two. Alpha is not compared.
    const float d = std::max({std::abs(got.r - want.r), std::abs(got.g - want.g), std::abs(got.b - want.b)});
    // 0.12 is about 30 steps of 255. The closest two drawn colours still differ by 170 in some
    // channel, as red and yellow do in green, so no pixel can pass for both.
    if (d <= 0.12f) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "(" << x << ", " << y << ") is " << got.r * 255 << " " << got.g * 255 << " " << got.b * 255
           << ", not " << want.r * 255 << " " << want.g * 255 << " " << want.b * 255;
}

// The frequency of a tone from its upward zero crossings over its middle second.
double ToneHz(const AudioClip& clip) {
    // Dereferenced without a check: the caller must have made sure that the clip holds samples.
    const std::vector<int16_t>& pcm = *clip.pcm();
    const int rate = clip.frequency(), ch = clip.channels();
    int crossings = 0;
    // Covers the second from 0.5 s to 1.5 s, so the number of crossings is the frequency itself: a
    // 440 Hz tone gives about 440, give or take one for the phase at the ends. The samples are
    // interleaved and `i * ch` picks the first channel. A clip shorter than 1.5 s ends the loop
    // early and reads too low.
    for (long long i = rate / 2 + 1; i < rate / 2 + rate && size_t(i * ch) < pcm.size(); ++i)
        if (pcm[size_t((i - 1) * ch)] < 0 && pcm[size_t(i * ch)] >= 0) ++crossings;
    return crossings;
}

// Gives each test a configured player that has not been started, and records its events as
// strings, so that both their order and their number can be compared.
class VideoTest : public testsupport::EngineTest {
protected:
    testsupport::TempContent dir;
    std::vector<std::string> events;
    // The component added to the node in SetUp; the fixture never deletes it.
    VideoPlayer* player = nullptr;

    void SetUp() override {
        // Loaded before the first frame, so every frame of the test waits for its worker alike.
        ASSERT_TRUE(VideoDecoder::LoadLibraries());
        Node* n = engine.CreateNode("VideoPlayer");
        // The node stays inactive until the player is set up and its events are subscribed, so
        // activation finds the final settings and no early event is lost.
        n->SetActive(false);
        player = n->AddComponent<VideoPlayer>();
        player->playOnAwake = false;
        player->waitForDecoder = true;
        player->url = testsupport::TestVideoPath("pattern.mp4").string();  // 2 s
        player->prepareCompleted.Subscribe([this](VideoPlayer*) { events.push_back("prepared"); });
        player->started.Subscribe([this](VideoPlayer*) { events.push_back("started"); });
        player->loopPointReached.Subscribe([this](VideoPlayer*) { events.push_back("loop"); });
        player->errorReceived.Subscribe(
            [this](VideoPlayer*, const std::string& e) { events.push_back("error: " + e); });
        n->SetActive(true);
    }
    // Quarter seconds are exact in binary, so times added up from them can be compared without a
    // tolerance. Eight of them make one pass of the 2 s video.
    void Quarters(int n) { Frames(n, 0.25); }
    // The cast is unchecked and holds only while the fixture's audio system runs on the null
    // backend.
    NullAudioBackend& sound() { return static_cast<NullAudioBackend&>(AudioSystem::Of(engine).backend()); }
};

TEST_F(VideoTest, PlaysForItsLengthOnUnscaledTimeWithItsEvents) {
    LogCapture log;
    // With scaled time the video would stand still at 0, so any progress below has to come from
    // the unscaled clock.
    engine.time().SetTimeScale(0.f);
    player->Play();
    EXPECT_TRUE(events.empty()) << "preparing finishes on a later frame, never in the call";
    EXPECT_FALSE(player->isPrepared());
    // The first frame finishes preparing and starts playback at time 0; its own quarter second is
    // not counted. That is why two more frames give 0.5 and not 0.75.
    Quarters(1);
    EXPECT_EQ(events, (std::vector<std::string>{"prepared", "started"}));
    EXPECT_TRUE(player->isPlaying());
    EXPECT_DOUBLE_EQ(player->length(), 2.0);
    EXPECT_EQ(player->width(), 160);
    EXPECT_EQ(player->height(), 96);
    EXPECT_DOUBLE_EQ(player->frameRate(), kFps);
    EXPECT_TRUE(log.Contains(LogLevel::Info, "160x96 at 15 frames/s, 2 s, 1 sound track"));
    Quarters(2);
    EXPECT_DOUBLE_EQ(player->time(), 0.5);
    player->Pause();
    Quarters(2);
    EXPECT_TRUE(player->isPaused());
    EXPECT_DOUBLE_EQ(player->time(), 0.5);
    player->Play();
    // Six quarters from 0.5 s land exactly on the end at 2.0 s. Without looping the player stops
    // there and keeps its time at the full length.
    Quarters(6);
    EXPECT_FALSE(player->isPlaying());
    EXPECT_DOUBLE_EQ(player->time(), 2.0);
    // Resuming raises "started" again but not "prepared". The loop event also comes at the end of
    // a video that does not loop.
    EXPECT_EQ(events, (std::vector<std::string>{"prepared", "started", "started", "loop"}));
    player->Play();
    EXPECT_DOUBLE_EQ(player->time(), 0.0) << "played out, it starts over";
    EXPECT_TRUE(player->isPlaying());
}

TEST_F(VideoTest, ShowsWhatWasDrawnWhenItsTimeComes) {
    player->Play();
    Frames(1, 0.05);
    ASSERT_TRUE(player->isPlaying());
    ASSERT_TRUE(player->frame());
    EXPECT_EQ(player->frame()->width(), 160);
    struct Case {
        double time;  // from the start, stepped by 0.05 s
        int x, y;
        Color colour;
    };
    // Frame n shows the square over x = 8 + 4 n .. 24 + 4 n; a point 2 px inside either edge is outside
    // the square of the frame before or after.
    auto square = [](double t, int inset, bool right) {
        // The small addend keeps a product that rounding left just under a whole number from
        // falling to the frame before. At 0.5 s, 0.5 * 15 = 7.5 gives frame 7, whose square covers
        // x = 36 to 51; an inset of 2 picks 38 and 49.
        const int n = int(std::floor(t * kFps + 1e-9));
        return right ? 24 + 4 * n - 1 - inset : 8 + 4 * n + inset;
    };
    // Times must not decrease from case to case, because the loop below only steps forward. The
    // two ground points at 0.5 s are x = 34, inside frame 6's square, and x = 53, inside frame
    // 8's, so a picture one frame early or late fails. The left block turns from red to green
    // between 0.5 s and 1.5 s.
    const Case cases[] = {
        {0.0, 24, 24, kRed},
        {0.0, 136, 24, kYellow},
        {0.0, 80, 88, kGround},
        {0.0, square(0, 2, false), 64, kWhite},
        {0.5, 24, 24, kRed},
        {0.5, square(0.5, 2, false), 64, kWhite},
        {0.5, square(0.5, 2, true), 64, kWhite},
        {0.5, square(0.5, 2, false) - 4, 64, kGround},  // where the square of frame 6 began
        {0.5, square(0.5, 2, true) + 4, 64, kGround},   // and where that of frame 8 ends
        {1.5, 24, 24, kGreen},
        {1.5, 136, 24, kYellow},
        {1.5, square(1.5, 2, false), 64, kWhite},
        {1.5, square(1.5, 2, true), 64, kWhite},
        {1.5, square(1.5, 2, true) + 4, 64, kGround},
        {1.95, 24, 24, kGreen},
        {1.95, square(1.95, 2, true), 64, kWhite},
    };
    double at = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "at " << c.time << " s");
        // Ten additions of 0.05 land just below 0.5. Without the tolerance the loop would take an
        // eleventh step and look at the wrong time.
        while (at + 1e-9 < c.time) {
            Frames(1, 0.05);
            at += 0.05;
        }
        ASSERT_NEAR(player->time(), c.time, 1e-4);
        EXPECT_TRUE(Near(*player->frame(), c.x, c.y, c.colour));
    }
}

TEST_F(VideoTest, LateFramesArePassedOverNotShownLate) {
    player->Play();
    Quarters(1);
    Quarters(2);  // 0.5 s: frames 1 to 7 were due on the way, only the last one shows
    // 0.5 s is frame 7, whose square starts at x = 36, so 38 is white. The next point, 33, lies in
    // frame 6's square but left of frame 7's.
    EXPECT_TRUE(Near(*player->frame(), 8 + 4 * 7 + 2, 64, kWhite));
    EXPECT_TRUE(Near(*player->frame(), 8 + 4 * 6 + 1, 64, kGround));
    // The three engine frames fall at 0, 0.25 and 0.5 s, which are video frames 0, 3 and 7. Frames
    // 1, 2, 4, 5 and 6 are passed over, hence at least five.
    EXPECT_GE(player->droppedFrames(), 5);
}

TEST_F(VideoTest, DrawsIntoItsTargetByItsAspectRatio) {
    auto& rs = engine.AddSubsystem<RenderSystem>(engine);
    auto target = rs.GetTemporary(80, 80);
    player->targetTexture = target;
    struct Case {
        VideoAspectRatio mode;
        Rect placed;  // in the target's pixels from its top left
    };
    // The picture is 160x96 and the target 80x80, and whatever is left over is split evenly.
    // Fitting inside scales to 80x48 with (80 - 48) / 2 = 16 above. Fitting outside scales to
    // 133.33x80, starting at (80 - 133.33) / 2 = -26.67. Unscaled it starts at (80 - 160) / 2 =
    // -40 and (80 - 96) / 2 = -8. The picture is wider than the target in proportion, so fitting
    // horizontally equals fitting inside, and vertically equals outside.
    const Case cases[] = {
        {VideoAspectRatio::FitInside, Rect(0, 16, 80, 48)},
        {VideoAspectRatio::FitOutside, Rect(-26.6667f, 0, 133.333f, 80)},
        {VideoAspectRatio::FitHorizontally, Rect(0, 16, 80, 48)},
        {VideoAspectRatio::FitVertically, Rect(-26.6667f, 0, 133.333f, 80)},
        {VideoAspectRatio::Stretch, Rect(0, 0, 80, 80)},
        {VideoAspectRatio::NoScaling, Rect(-40, -8, 160, 96)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.mode));
        // Stopping makes the next Play begin at frame 0 again, with the new ratio set before
        // anything is drawn.
        player->Stop();
        player->aspectRatio = c.mode;
        player->Play();
        Quarters(1);
        ASSERT_TRUE(player->frame());
        const auto& kept = static_cast<NullRenderBackend&>(rs.backend()).keptDraws();
        // Matching both the target and the texture leaves out draws that go elsewhere or show
        // another picture.
        auto drawn = std::find_if(kept.begin(), kept.end(), [&](const NullRenderBackend::KeptDraw& d) {
            return d.target == target.get() && d.texture == player->frame();
        });
        ASSERT_NE(drawn, kept.end()) << "the frame shown is the one drawn into the target";
        // The bounds start inside out, so the first vertex sets all four. The box does not depend
        // on vertex order, and it may reach beyond the target, as the modes that overfill it
        // expect.
        float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
        for (const Vec3& v : drawn->vertices) {
            x0 = std::min(x0, v.x), y0 = std::min(y0, v.y), x1 = std::max(x1, v.x), y1 = std::max(y1, v.y);
        }
        EXPECT_NEAR(x0, c.placed.x, 0.01f);
        EXPECT_NEAR(y0, c.placed.y, 0.01f);
        EXPECT_NEAR(x1, c.placed.xMax(), 0.01f);
        EXPECT_NEAR(y1, c.placed.yMax(), 0.01f);
        EXPECT_TRUE(Near(*drawn->texture, 24, 24, kRed)) << "the pixels stay readable headless";
    }
    // Stopped before the target is given back, so the player does not draw into a released
    // texture.
    player->Stop();
    rs.ReleaseTemporary(target);
}

TEST_F(VideoTest, LoopsAndRestartsWhenSwitchedOffAndOn) {
    player->isLooping = true;
    player->playOnAwake = true;
    // SetUp activated the node with `playOnAwake` off, so setting the flag now starts nothing by
    // itself. Switching the node off and on makes the player act on it, with no call to Play.
    player->node()->SetActive(false);
    player->node()->SetActive(true);  // as the ad view does to start it
    Quarters(6);                      // 1.25 s
    const int before = int(std::count(events.begin(), events.end(), "loop"));
    Quarters(4);  // 2.25 s: the loop point, and the start of the next pass
    EXPECT_TRUE(player->isPlaying());
    // The overshoot carries into the next pass: 2.25 - 2.0 = 0.25 s, not a restart at 0.
    EXPECT_DOUBLE_EQ(player->time(), 0.25);
    EXPECT_EQ(before, 0);
    EXPECT_EQ(std::count(events.begin(), events.end(), "loop"), 1);
    EXPECT_TRUE(Near(*player->frame(), 24, 24, kRed)) << "the next pass shows its own first second";
    // 0.25 * 15 = 3.75 is frame 3, whose square starts at x = 20; the point is at 22.
    EXPECT_TRUE(Near(*player->frame(), 8 + 4 * 3 + 2, 64, kWhite));
    Quarters(8);
    EXPECT_EQ(std::count(events.begin(), events.end(), "loop"), 2);
    // Disabling the component drops the prepared video too, not just playback. Enabling it
    // prepares afresh, and the first frame afterwards stands at 0 instead of where it left off.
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
    // One frame is enough to prepare and start in the other tests, so after two a start that was
    // merely delayed would show. Pause cancels the start but lets the preparation finish.
    Quarters(2);
    EXPECT_TRUE(player->isPrepared());
    EXPECT_FALSE(player->isPlaying());
    EXPECT_EQ(events, (std::vector<std::string>{"prepared"}));
}

TEST_F(VideoTest, PauseHoldsThePictureAndTheSound) {
    player->Play();
    Quarters(3);
    const auto shown = player->frame();
    ASSERT_TRUE(shown);
    // The version tells whether the pixels were rewritten, even though the texture object stays
    // the same.
    const uint64_t version = shown->version();
    // A voice number of 0 means that the track has no voice at the moment.
    const int voice = player->audioVoice(0);
    ASSERT_NE(voice, 0);
    ASSERT_TRUE(sound().voice(voice));
    player->Pause();
    EXPECT_EQ(player->audioVoice(0), 0);
    EXPECT_FALSE(sound().voice(voice)) << "a paused video is silent";
    Quarters(4);
    EXPECT_EQ(player->frame()->version(), version);
    player->Play();
    // Pausing gave up the old voice, so the number is asked for anew instead of reusing `voice`.
    ASSERT_NE(player->audioVoice(0), 0);
    EXPECT_DOUBLE_EQ(sound().voice(player->audioVoice(0))->position, 0.5)
        << "the sound goes on where it stopped";
    // Moves from 0.5 s to 0.75 s, from frame 7 to frame 11, so a new picture is certain.
    Quarters(1);
    EXPECT_NE(player->frame()->version(), version);
}

TEST_F(VideoTest, EveryPictureGoesIntoTheOneTextureOfThePlayerWithoutMipmaps) {
    player->Play();
    Frames(1, 0.05);
    const auto texture = player->frame();
    ASSERT_TRUE(texture);
    EXPECT_FALSE(texture->mipmaps);
    EXPECT_EQ(texture->wrapMode, TextureWrapMode::Clamp);
    uint64_t version = texture->version();
    for (int n = 1; n <= 20; ++n) {
        SCOPED_TRACE(n);
        // Steps by exactly one video frame, so a new picture is due each time and the version must
        // rise. Twenty steps end at 1.33 s, well before the end of the video.
        Frames(1, 1 / kFps);
        ASSERT_EQ(player->frame(), texture);
        EXPECT_GT(texture->version(), version);
        version = texture->version();
        // The point lies 2 px inside the left edge of frame n and 2 px left of frame n + 1's
        // square, so a picture running ahead fails. One that lags a frame would still be white
        // here; the version check above catches that.
        EXPECT_TRUE(Near(*texture, 8 + 4 * n + 2, 64, kWhite)) << "frame " << n << "'s square";
    }
}

TEST_F(VideoTest, SoundTracksAreTheTonesAndMuteOneByOne) {
    player->url = testsupport::TestVideoPath("two_tracks.mp4").string();
    // Set before Play, so that both tracks are under the player's control when it prepares.
    player->SetControlledAudioTrackCount(2);
    AudioSystem::Of(engine).SetListenerVolume(0.f);  // the ad's caller silences the game
    player->Play();
    Quarters(1);
    ASSERT_TRUE(player->isPlaying());
    EXPECT_TRUE(Near(*player->frame(), 136, 24, kMagenta));
    struct Track {
        int track;
        double hz;
    };
    for (const Track& t : {Track{0, 440}, Track{1, 1000}}) {
        SCOPED_TRACE(t.track);
        auto clip = player->audioClip(t.track);
        ASSERT_TRUE(clip && clip->pcm());
        EXPECT_NEAR(clip->length(), 2.0, 0.05);
        // Counting whole crossings can be off by one at the ends of the window, and 3 Hz leaves
        // room for that while still telling 440 from 1000.
        EXPECT_NEAR(ToneHz(*clip), t.hz, 3);
        ASSERT_NE(player->audioVoice(t.track), 0);
        EXPECT_EQ(sound().voice(player->audioVoice(t.track))->gain, 1.f) << "straight to the device";
    }
    struct Step {
        int track;
        bool mute;
        float gain0, gain1;
    };
    // The steps build on each other: mute track 1, then 0 as well, then free 1, then 0. Both gains
    // are read each time, so a switch that touched the other track would show.
    const Step steps[] = {{1, true, 1, 0}, {0, true, 0, 0}, {1, false, 0, 1}, {0, false, 1, 1}};
    for (const Step& s : steps) {
        player->SetDirectAudioMute(s.track, s.mute);
        EXPECT_EQ(sound().voice(player->audioVoice(0))->gain, s.gain0);
        EXPECT_EQ(sound().voice(player->audioVoice(1))->gain, s.gain1);
    }
    player->audioOutputMode = VideoAudioOutputMode::AudioSource;
    // Track 0 is already unmuted, so this changes no switch; the gain read next is that of the new
    // output mode.
    player->SetDirectAudioMute(0, false);
    EXPECT_EQ(sound().voice(player->audioVoice(0))->gain, 0.f) << "through the listener, which is at 0";
    player->Stop();
    EXPECT_EQ(sound().voiceCount(), 0u);
}

TEST_F(VideoTest, FilesItCannotPlayAreOneLineAndAnErrorEvent) {
    const std::string video = testsupport::TestVideo("pattern.mp4");
    std::string garbage(20000, '\0');
    // Fixed arithmetic in place of random numbers, so the noise is the same on each run.
    for (size_t i = 0; i < garbage.size(); ++i)
        garbage[i] = char((i * 2654435761u) >> 13);
    struct Case {
        std::string url;
        const char* error;
    };
    const Case cases[] = {
        {(dir.root() / "gone.mp4").string(), "no such file"},
        {"file://" + dir.Write("clip.webm", "\x1a\x45\xdf\xa3 webm").string(), "not a video the game plays"},
        {dir.Write("cut.mp4", video.substr(0, video.size() / 2)).string(), "not a video the game plays"},
        {dir.Write("noise.mp4", garbage).string(), "not a video the game plays"},
        {dir.Write("header.mp4", testsupport::Mp4OfLength(4)).string(), "no picture stream"},
        {dir.Write("tone.mp4", "RIFF\x24\0\0\0WAVEfmt " + std::string(40, '\x01')).string(), "not a video"},
        {dir.root().string(), "not a file"},
        {"https://example.invalid/ad.mp4", "only local files"},
        {"", "no url"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        // One player goes through all the cases, so the events are cleared, and a new log capture
        // starts its count at zero. Reusing the player also shows that a failed file does not
        // spoil the next one.
        events.clear();
        LogCapture log;
        player->url = c.url;
        player->Play();
        // The second frame gives a repeated error the chance to appear; exactly one event and one
        // log line are allowed.
        Quarters(2);
        ASSERT_EQ(events.size(), 1u);
        // `rfind` with position 0 can match only at the start, which makes it a prefix test.
        EXPECT_EQ(events[0].rfind("error: ", 0), 0u) << events[0];
        EXPECT_NE(events[0].find(c.error), std::string::npos) << events[0];
        EXPECT_EQ(log.Count(LogLevel::Error), 1u);
        EXPECT_FALSE(player->isPlaying());
        EXPECT_FALSE(player->isPrepared());
    }
}

TEST_F(VideoTest, ADamagedFileInsideAWholeContainerEndsInTheErrorEvent) {
    std::string video = testsupport::TestVideo("two_tracks.mp4");
    const size_t media = video.find("mdat");
    ASSERT_NE(media, std::string::npos);
    // Starts after the four letters of the box type, so sizes and types stay intact and just the
    // coded media is overwritten, for not quite 20000 bytes. The container still reads as whole,
    // and the damage comes to light in decoding.
    for (size_t i = media + 4; i < video.size() && i < media + 20000; ++i)
        video[i] = char((i * 2654435761u) >> 11);
    LogCapture log;
    player->url = dir.Write("damaged.mp4", video).string();
    player->Play();
    // Three seconds, longer than the video, so the error has come wherever the decoder trips.
    Quarters(12);
    ASSERT_FALSE(events.empty());
    // Looks at the last event only, because "prepared" and "started" may come before the damage is
    // met.
    EXPECT_EQ(events.back().rfind("error: ", 0), 0u) << events.back();
    EXPECT_EQ(log.Count(LogLevel::Error), 1u);
    EXPECT_FALSE(player->isPlaying());
}

TEST_F(VideoTest, AudioTracksKeepTheirSwitches) {
    // Nothing is played here: the switches must hold on a player that has not prepared a video. A
    // track starts out enabled and unmuted, and numbers outside the count read as false.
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
