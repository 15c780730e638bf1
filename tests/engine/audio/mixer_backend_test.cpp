// The SDL2_mixer backend on SDL's "dummy" audio driver, which needs no sound card: voices start, take
// their gain and stop, a seek plays the rest of the clip, a file that does not decode is one line,
// and sources driven by the engine clock stop their voices.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/audio/audio_listener.h"
#include "engine/audio/audio_source.h"
#include "engine/audio/audio_system.h"
#include "engine/audio/mixer_audio_backend.h"
#include "engine/core/log.h"
#include "engine/resources/audio_clip.h"
#include "support/engine_fixture.h"
#include "support/temp_content.h"
#include "support/wav_file.h"

using namespace engine;

namespace {

// Drives the mixer backend through its voice numbers: Start gives a positive one, or 0 when
// nothing plays, and the other calls take it to set gain, stop or ask whether the voice sounds.
// Each test opens its own backend on the dummy driver and is skipped where that does not open.
// Clips come from WAV files written to a temporary folder or from samples held in memory. The last
// test hands the backend to the engine, where a source's clock decides when its voice stops.
class MixerTest : public testsupport::EngineTest {
protected:
    testsupport::TempContent files;
    std::shared_ptr<AudioClip> clip;

    void SetUp() override {
        // Long enough that the dummy device cannot play it out during the test.
        auto path = files.Write("long.wav", testsupport::SilentWav(8000, 1, 8000 * 30));
        // The clip states the same rate, channels and 30 s of samples that were written to the
        // file.
        clip = std::make_shared<AudioClip>(path.string(), 8000, 1, 8000 * 30);
    }
};

TEST_F(MixerTest, VoicesStartTakeTheirGainAndStop) {
    MixerAudioBackend mixer("dummy");
    if (!mixer.isOpen()) GTEST_SKIP() << "SDL's dummy audio driver did not open here";
    int a = mixer.Start(*clip, 0, false, 0.5f);
    // Starts 12 s into the 30 s file, so 18 s are left to play.
    int b = mixer.Start(*clip, 12.0, true, 1.f);
    ASSERT_GT(a, 0);
    ASSERT_GT(b, 0);
    EXPECT_NE(a, b);
    EXPECT_TRUE(mixer.IsSounding(a));
    EXPECT_TRUE(mixer.IsSounding(b)) << "a start past 0 plays the tail";
    mixer.SetGain(a, 0.f);
    mixer.Stop(a);
    EXPECT_FALSE(mixer.IsSounding(a));
    EXPECT_EQ(mixer.voiceCount(), 1u);
    mixer.Stop(a);  // twice is harmless
    // No voice has this number; the call has to pass without effect.
    mixer.SetGain(12345, 1.f);
    EXPECT_EQ(mixer.Start(*clip, 31.0, false, 1.f), 0) << "past the end there is nothing to play";
    // An update must leave alone a voice that is still playing.
    mixer.Update();
    EXPECT_TRUE(mixer.IsSounding(b));
}

TEST_F(MixerTest, SoundInMemoryPlaysFromWhereItIsAskedAndIsFreedWhenForgotten) {
    MixerAudioBackend mixer("dummy");
    if (!mixer.isOpen()) GTEST_SKIP() << "SDL's dummy audio driver did not open here";
    // A video's decoded track: 30 s of a quiet square wave in stereo at 22050 Hz, not the device's rate.
    auto samples = std::make_shared<std::vector<int16_t>>(size_t(22050) * 30 * 2);
    // The index runs over both channels, so 100 entries are 50 frames and a full wave is 100
    // frames, about 220 Hz.
    for (size_t i = 0; i < samples->size(); ++i)
        (*samples)[i] = int16_t((i / 100) % 2 ? 800 : -800);
    AudioClip track("clip.mp4#0@1", 22050, 2, samples);
    // 1,323,000 samples shared by two channels at 22050 a second.
    EXPECT_FLOAT_EQ(track.length(), 30.f);
    LogCapture log;
    const int whole = mixer.Start(track, 0, false, 1.f);
    // Started at gain 0, yet it counts as sounding: silence does not end a voice.
    const int rest = mixer.Start(track, 12.5, false, 0.f);
    ASSERT_GT(whole, 0);
    ASSERT_GT(rest, 0);
    EXPECT_TRUE(mixer.IsSounding(whole));
    EXPECT_TRUE(mixer.IsSounding(rest));
    EXPECT_EQ(log.Count(LogLevel::Warning), 0u);
    // Forgetting a clip stops all its voices, here the one from the start and the one from 12.5 s.
    mixer.Forget(track);
    EXPECT_FALSE(mixer.IsSounding(whole));
    EXPECT_FALSE(mixer.IsSounding(rest));
    EXPECT_EQ(mixer.voiceCount(), 0u);
    // The clip still holds its samples, so the backend can prepare it a second time.
    EXPECT_GT(mixer.Start(track, 1.0, false, 1.f), 0) << "asked again, it is made again";
    mixer.Forget(track);
}

TEST_F(MixerTest, SoundInTheDevicesFormatPlaysFromItsOwnSamplesWithNoConversion) {
    MixerAudioBackend mixer("dummy");
    if (!mixer.isOpen()) GTEST_SKIP() << "SDL's dummy audio driver did not open here";
    int rate = 0, channels = 0;
    // Asks the device what it opened with, since that need not be what was requested; the clips
    // below are built from the answer.
    ASSERT_TRUE(mixer.NativeFormat(rate, channels));
    EXPECT_GT(rate, 0);
    EXPECT_TRUE(channels == 1 || channels == 2);
    // Makes 20 s of a quiet square wave at the given rate, interleaved for the given channels.
    auto samples = [](int frequency, int ch) {
        auto pcm = std::make_shared<std::vector<int16_t>>(size_t(frequency) * 20 * size_t(ch));
        for (size_t i = 0; i < pcm->size(); ++i)
            (*pcm)[i] = int16_t((i / 64) % 2 ? 500 : -500);
        return pcm;
    };
    AudioClip native("native.mp4#0@1", rate, channels, samples(rate, channels));
    // Half the device's rate with the same channels, so the rate alone rules out playing in place.
    AudioClip other("other.mp4#0@2", rate / 2, channels, samples(rate / 2, channels));
    struct Case {
        // A reference, so both clips have to outlive the loop, as they do here.
        const AudioClip& clip;
        bool inPlace;
    };
    for (const Case& c : {Case{native, true}, Case{other, false}}) {
        SCOPED_TRACE(c.clip.file());
        const int whole = mixer.Start(c.clip, 0, false, 1.f);
        // A start part way in must also work from the clip's own samples, 7.5 s into 20.
        const int rest = mixer.Start(c.clip, 7.5, false, 1.f);
        ASSERT_GT(whole, 0);
        ASSERT_GT(rest, 0);
        EXPECT_TRUE(mixer.IsSounding(rest));
        EXPECT_EQ(mixer.PlaysInPlace(c.clip), c.inPlace);
        mixer.Forget(c.clip);
        EXPECT_FALSE(mixer.IsSounding(whole));
        // False for the native clip as well now, since nothing of it is held any more.
        EXPECT_FALSE(mixer.PlaysInPlace(c.clip));
    }
}

TEST_F(MixerTest, AFileThatDoesNotDecodeIsReportedOnce) {
    MixerAudioBackend mixer("dummy");
    if (!mixer.isOpen()) GTEST_SKIP() << "SDL's dummy audio driver did not open here";
    // The file exists and opens with a RIFF mark, so it is the decoding that fails, not finding
    // it.
    auto path = files.Write("broken.wav", "RIFF....WAVEnot a sound");
    AudioClip broken(path.string(), 8000, 1, 100);
    LogCapture log;
    EXPECT_EQ(mixer.Start(broken, 0, false, 1.f), 0);
    // Fails like the first, but the error count below stays at 1.
    EXPECT_EQ(mixer.Start(broken, 0, false, 1.f), 0);
    EXPECT_EQ(log.Count(LogLevel::Error), 1u);
    EXPECT_TRUE(log.Contains("broken.wav"));
}

TEST_F(MixerTest, SourcesOnTheMixerFollowTheEngineClock) {
    auto backend = std::make_unique<MixerAudioBackend>("dummy");
    if (!backend->isOpen()) GTEST_SKIP() << "SDL's dummy audio driver did not open here";
    // Taken before the backend moves into the audio system, which owns it from then on.
    MixerAudioBackend* mixer = backend.get();
    engine.AddSubsystem<AudioSystem>(engine, std::move(backend));
    Node* n = engine.CreateNode("sound");
    n->AddComponent<AudioListener>();
    auto* s = n->AddComponent<AudioSource>();
    s->SetClip(std::make_shared<AudioClip>(clip->file(), 8000, 1, 8000));  // the engine's idea: 1 s
    // The clip claims 1 s while its file holds 30, so the voice cannot have run out by itself;
    // four quarters on the engine's clock end it.
    s->Play();
    EXPECT_EQ(mixer->voiceCount(), 1u);
    Frames(4, 0.25);
    EXPECT_FALSE(s->isPlaying());
    EXPECT_EQ(mixer->voiceCount(), 0u) << "the voice stops when the source's clock says so";
}

}  // namespace
