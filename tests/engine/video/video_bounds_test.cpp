// What a hostile video file may cost, made from the generated test videos by changing their boxes: a
// sample table declaring millions of samples, an edit list that repeats the clip a thousand times past
// its length, sixteen sound tracks of which two play, sound at 96 kHz; a stop while the worker is
// still inside the libraries, which must not wait for it; and the first video of a process, whose
// frames must not wait while its worker loads the libraries.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <vector>

#include "engine/audio/audio_system.h"
#include "engine/audio/null_audio_backend.h"
#include "engine/core/test_seam.h"
#include "engine/resources/audio_clip.h"
#include "engine/video/video_decoder.h"
#include "engine/video/video_player.h"
#include "support/engine_fixture.h"
#include "support/mp4_file.h"
#include "support/temp_content.h"
#include "support/test_video.h"

using namespace engine;
using testsupport::BigEndian;
using testsupport::Mp4Node;

namespace {

// Real time a worker gets for what it does at once on any machine; the tests wait for its result.
constexpr double kWorkerSeconds = 60;

Mp4Node* Track(Mp4Node& file, int nth) {
    return file.Find("moov")->Child("trak", nth);
}

// The video's sample tables declare `samples` samples of one byte each, in a file of the same size.
std::string DeclaringSamples(uint32_t samples) {
    Mp4Node file = testsupport::ParseMp4(testsupport::TestVideo("pattern.mp4"));
    Mp4Node* stbl = Track(file, 0)->Find("mdia/minf/stbl");
    stbl->Child("stsz")->body = BigEndian(0, 4) + BigEndian(1, 4) + BigEndian(samples, 4);
    stbl->Child("stts")->body = BigEndian(0, 4) + BigEndian(1, 4) + BigEndian(samples, 4) + BigEndian(1, 4);
    return testsupport::Mp4Bytes(file);
}

// Every track's edit list plays its one edit `times` times over; the movie header still says 2 s.
std::string RepeatingItsEdit(int times) {
    Mp4Node file = testsupport::ParseMp4(testsupport::TestVideo("pattern.mp4"));
    for (int t = 0; t < 2; ++t) {
        Mp4Node* elst = Track(file, t)->Find("edts/elst");
        const std::string entry = elst->body.substr(8, 12);  // version 0: duration, media time, rate
        std::string body = elst->body.substr(0, 4) + BigEndian(uint64_t(times), 4);
        for (int i = 0; i < times; ++i)
            body += entry;
        elst->body = body;
    }
    return testsupport::Mp4Bytes(file);
}

// The sound track copied until the file has `tracks`, each with its own number, on the same samples.
std::string WithSoundTracks(int tracks) {
    Mp4Node file = testsupport::ParseMp4(testsupport::TestVideo("pattern.mp4"));
    Mp4Node* moov = file.Find("moov");
    const Mp4Node sound = *Track(file, 1);
    for (int id = 3; id <= tracks + 1; ++id) {
        Mp4Node copy = sound;
        std::string& tkhd = copy.Child("tkhd")->body;
        tkhd.replace(12, 4, BigEndian(uint64_t(id), 4));  // after version, flags and two times
        moov->children.push_back(copy);
    }
    return testsupport::Mp4Bytes(file);
}

// The process's peak of resident memory starts again from what it holds now; false where it cannot.
bool ResetPeakMemory() {
    std::ofstream out("/proc/self/clear_refs");
    out << "5";
    out.flush();
    return bool(out);
}
long PeakMemoryKiB() {
    std::ifstream in("/proc/self/status");
    for (std::string line; std::getline(in, line);)
        if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
    return 0;
}

double Seconds(const VideoDecoder::Sound& s) {
    return s.samples ? double(s.samples->size()) / s.channels / s.frequency : 0;
}

// Upward zero crossings of the first channel over the middle second: the tone's frequency.
int ToneHz(const VideoDecoder::Sound& s) {
    const std::vector<int16_t>& pcm = *s.samples;
    const size_t ch = size_t(s.channels), rate = size_t(s.frequency);
    int crossings = 0;
    for (size_t i = rate / 2 + 1; i < rate / 2 + rate && i * ch < pcm.size(); ++i)
        if (pcm[(i - 1) * ch] < 0 && pcm[i * ch] >= 0) ++crossings;
    return crossings;
}

class VideoBounds : public ::testing::Test {
protected:
    testsupport::TempContent dir;
    void TearDown() override { EXPECT_TRUE(VideoDecoder::WaitForWorkers(kWorkerSeconds)); }
};

TEST_F(VideoBounds, AHeaderDeclaringMillionsOfSamplesIsRefusedAtItsOpeningInAFewMegabytes) {
    const auto file = dir.Write("samples.mp4", DeclaringSamples(80'000'000));
    ASSERT_LT(std::filesystem::file_size(file), 20'000u);
    const bool measured = ResetPeakMemory();
    const long before = PeakMemoryKiB();
    {
        VideoDecoder decoder(file.string());
        ASSERT_EQ(decoder.WaitOpened(kWorkerSeconds), VideoDecoder::Status::Failed);
        EXPECT_EQ(decoder.error(), "it declares 80000000 pictures (at most 100000)");
        EXPECT_TRUE(decoder.fileAtFault());
    }
    ASSERT_TRUE(VideoDecoder::WaitForWorkers(kWorkerSeconds));
    if (!measured) GTEST_SKIP() << "the peak of resident memory cannot be reset here";
    // Their index would be some 700 MiB; the libraries may allocate at most 48 MiB at once.
    EXPECT_LT(PeakMemoryKiB() - before, 200 * 1024) << "KiB more at the peak";
}

TEST_F(VideoBounds, AnEditListRepeatingTheClipPlaysItsLengthAndNoMore) {
    VideoDecoder decoder(dir.Write("repeats.mp4", RepeatingItsEdit(1000)).string());
    ASSERT_EQ(decoder.WaitOpened(kWorkerSeconds), VideoDecoder::Status::Ready) << decoder.error();
    EXPECT_DOUBLE_EQ(decoder.info().length, 2.0);
    ASSERT_EQ(decoder.sounds().size(), 1u);
    // A packet a little past the length ends a pass.
    EXPECT_NEAR(Seconds(decoder.sounds()[0]), 2.15, 0.15) << "not 120 s of the repeats";
    VideoDecoder::Frame last;
    ASSERT_TRUE(decoder.TakeDue(0, 1e9, true, kWorkerSeconds, last));
    EXPECT_EQ(last.pass, 0);
    EXPECT_NEAR(last.time, 2.15, 0.15) << "the first pass ends at the length, not 2000 s on";
    VideoDecoder::Frame next;
    EXPECT_TRUE(decoder.TakeDue(1, 0.0, true, kWorkerSeconds, next));
    EXPECT_EQ(next.pass, 1) << "and the next pass starts over";
}

TEST_F(VideoBounds, OnlyTheSoundTracksAskedForAreDecoded) {
    const auto file = dir.Write("sixteen.mp4", WithSoundTracks(16));
    struct Case {
        int asked;
        int decoded;
    };
    for (const Case& c : {Case{2, 2}, Case{1, 1}, Case{0, 0}, Case{40, 16}}) {
        SCOPED_TRACE(c.asked);
        VideoDecoder::Options options;
        options.soundTracks = c.asked;
        VideoDecoder decoder(file.string(), options);
        ASSERT_EQ(decoder.WaitOpened(kWorkerSeconds), VideoDecoder::Status::Ready) << decoder.error();
        ASSERT_EQ(decoder.sounds().size(), 16u) << "every track keeps its number";
        for (int i = 0; i < 16; ++i) {
            const VideoDecoder::Sound& s = decoder.sounds()[size_t(i)];
            EXPECT_EQ(s.samples != nullptr, i < c.decoded) << "track " << i;
            if (s.samples) {
                EXPECT_NEAR(Seconds(s), 2.0, 0.1) << "track " << i;
            }
        }
    }
}

TEST_F(VideoBounds, SoundIsKeptInTheDevicesFormatOrAtMostAt48kHz) {
    struct Case {
        const char* video;
        int deviceRate, deviceChannels;
        int frequency, channels;
    };
    const Case cases[] = {
        {"tone_96k.mp4", 0, 0, 48000, 1},    {"tone_96k.mp4", 44100, 2, 44100, 2},
        {"pattern.mp4", 0, 0, 44100, 1},     {"pattern.mp4", 22050, 2, 22050, 2},
        {"pattern.mp4", 48000, 1, 48000, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.video << " on a device of " << c.deviceRate);
        VideoDecoder::Options options;
        options.frequency = c.deviceRate;
        options.channels = c.deviceChannels;
        VideoDecoder decoder(testsupport::TestVideoPath(c.video).string(), options);
        ASSERT_EQ(decoder.WaitOpened(kWorkerSeconds), VideoDecoder::Status::Ready) << decoder.error();
        ASSERT_EQ(decoder.sounds().size(), 1u);
        const VideoDecoder::Sound& s = decoder.sounds()[0];
        ASSERT_TRUE(s.samples);
        EXPECT_EQ(s.frequency, c.frequency);
        EXPECT_EQ(s.channels, c.channels);
        EXPECT_NEAR(Seconds(s), 2.0, 0.05);
        EXPECT_NEAR(ToneHz(s), 440, 3) << "the same tone";
    }
}

// A null backend whose device takes 16-bit stereo at 22050 Hz.
class DeviceFormatBackend : public NullAudioBackend {
public:
    bool NativeFormat(int& frequency, int& channels) const override {
        frequency = 22050;
        channels = 2;
        return true;
    }
};

class VideoPlayerBounds : public testsupport::EngineTest {
protected:
    VideoPlayer* player = nullptr;
    std::vector<std::string> errors;
    TestSeam<>::Held heldOpen;

    void SetUp() override {
        ASSERT_TRUE(VideoDecoder::WaitForWorkers(kWorkerSeconds));
        // Loaded before the first frame, so every frame of the test waits for its worker alike.
        ASSERT_TRUE(VideoDecoder::LoadLibraries());
        Node* n = engine.CreateNode("VideoPlayer");
        n->SetActive(false);
        player = n->AddComponent<VideoPlayer>();
        player->playOnAwake = false;
        player->waitForDecoder = true;
        player->url = testsupport::TestVideoPath("two_tracks.mp4").string();
        player->errorReceived.Subscribe([this](VideoPlayer*, const std::string& e) { errors.push_back(e); });
        n->SetActive(true);
    }
    void TearDown() override {
        player->Stop();
        EXPECT_TRUE(VideoDecoder::WaitForWorkers(kWorkerSeconds));
        heldOpen.Release();
    }
};

TEST_F(VideoPlayerBounds, TheSoundComesInTheBackendsFormatForTheTracksUnderControl) {
    engine.AddSubsystem<AudioSystem>(engine, std::make_unique<DeviceFormatBackend>());
    struct Case {
        int tracks;
        VideoAudioOutputMode mode;
        int clips;
    };
    const Case cases[] = {{1, VideoAudioOutputMode::Direct, 1},
                          {2, VideoAudioOutputMode::AudioSource, 2},
                          {2, VideoAudioOutputMode::None, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tracks);
        player->Stop();
        player->SetControlledAudioTrackCount(c.tracks);
        player->audioOutputMode = c.mode;
        player->Play();
        Frames(1, 0.25);
        ASSERT_TRUE(player->isPlaying());
        for (int track = 0; track < 2; ++track) {
            auto clip = player->audioClip(track);
            EXPECT_EQ(clip != nullptr, track < c.clips) << "track " << track;
            if (!clip) continue;
            EXPECT_EQ(clip->frequency(), 22050);
            EXPECT_EQ(clip->channels(), 2);
        }
    }
}

TEST_F(VideoPlayerBounds, StopReturnsWhileTheWorkerIsStillInsideTheLibraries) {
    // The worker is held where the demuxer reads a header, until the test lets it go: a stop that waited
    // for it would wait until the gate gives up.
    struct Gate {
        std::mutex mutex;
        std::condition_variable changed;
        bool entered = false, open = false, gaveUp = false;
    };
    auto gate = std::make_shared<Gate>();
    heldOpen = VideoDecoder::beforeOpenSeam.Hold([gate] {
        std::unique_lock lock(gate->mutex);
        gate->entered = true;
        gate->changed.notify_all();
        if (!gate->changed.wait_for(lock, std::chrono::seconds(20), [&] { return gate->open; }))
            gate->gaveUp = true;
    });
    player->Play();
    {
        std::unique_lock lock(gate->mutex);
        ASSERT_TRUE(gate->changed.wait_for(lock, std::chrono::duration<double>(kWorkerSeconds),
                                           [&] { return gate->entered; }));
    }
    EXPECT_FALSE(player->isPrepared());
    player->Stop();
    {
        std::lock_guard lock(gate->mutex);
        EXPECT_FALSE(gate->gaveUp) << "the stop waited for the worker";
        gate->open = true;
    }
    gate->changed.notify_all();
    EXPECT_FALSE(player->isPlaying());
    ASSERT_TRUE(VideoDecoder::WaitForWorkers(kWorkerSeconds));
    Frames(2, 0.25);
    EXPECT_TRUE(errors.empty()) << "a stopped worker reports nothing";
    EXPECT_FALSE(player->isPrepared());

    // The same player plays again at once, its worker no longer held.
    heldOpen.Release();
    player->Play();
    Frames(1, 0.25);
    EXPECT_TRUE(player->isPlaying());
}

// The first video of a process, in a process of its own: its worker is held before it loads the
// libraries, and the stepped clock's frames go on meanwhile without waiting for it; once they are
// loaded, the next frame waits for the file's opening, as for every later video, and the video plays.
TEST(FirstVideo, NoFrameWaitsWhileTheWorkerLoadsTheLibraries) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    auto firstVideo = [] {
        auto fail = [](const char* why) {
            std::fprintf(stderr, "%s\n", why);
            std::exit(1);
        };
        if (VideoDecoder::librariesLoaded()) fail("the libraries were loaded before the first video");
        struct Gate {
            std::mutex mutex;
            std::condition_variable changed;
            bool entered = false, open = false;
        };
        auto gate = std::make_shared<Gate>();
        auto heldOpen = VideoDecoder::beforeOpenSeam.Hold([gate] {
            std::unique_lock lock(gate->mutex);
            gate->entered = true;
            gate->changed.notify_all();
            gate->changed.wait_for(lock, std::chrono::seconds(60), [&] { return gate->open; });
        });
        int waits = 0;
        auto heldWait = VideoDecoder::beforeWaitSeam.Hold([&waits] { ++waits; });
        Engine engine;
        Node* n = engine.CreateNode("VideoPlayer");
        n->SetActive(false);
        auto* player = n->AddComponent<VideoPlayer>();
        player->playOnAwake = false;
        player->waitForDecoder = true;
        player->url = testsupport::TestVideoPath("pattern.mp4").string();
        n->SetActive(true);
        player->Play();
        {
            std::unique_lock lock(gate->mutex);
            if (!gate->changed.wait_for(lock, std::chrono::duration<double>(kWorkerSeconds),
                                        [&] { return gate->entered; }))
                fail("the worker never started");
        }
        for (int frame = 0; frame < 3; ++frame)
            engine.Step(0.25);
        if (waits != 0) fail("a frame waited for the worker while it was loading the libraries");
        if (player->isPrepared()) fail("prepared before the libraries were loaded");
        {
            std::lock_guard lock(gate->mutex);
            gate->open = true;
        }
        gate->changed.notify_all();
        if (!VideoDecoder::LoadLibraries()) fail("the libraries did not load");
        engine.Step(0.25);
        if (waits == 0) fail("the frame after the load did not wait for the file's opening");
        if (!player->isPlaying()) fail("not playing once the libraries were loaded");
        player->Stop();
        VideoDecoder::WaitForWorkers(kWorkerSeconds);
        std::exit(0);
    };
    EXPECT_EXIT(firstVideo(), ::testing::ExitedWithCode(0), "");
}

}  // namespace
