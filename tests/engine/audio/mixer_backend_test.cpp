// The SDL2_mixer backend on SDL's "dummy" audio driver, which needs no sound card: voices start, take
// their gain and stop, a seek plays the rest of the clip, a file that does not decode is one line,
// and sources driven by the engine clock stop their voices.
#include <gtest/gtest.h>

#include <memory>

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

class MixerTest : public testsupport::EngineTest {
protected:
    testsupport::TempContent files;
    std::shared_ptr<AudioClip> clip;

    void SetUp() override {
        // Long enough that the dummy device cannot play it out during the test.
        auto path = files.Write("long.wav", testsupport::SilentWav(8000, 1, 8000 * 30));
        clip = std::make_shared<AudioClip>(path.string(), 8000, 1, 8000 * 30);
    }
};

TEST_F(MixerTest, VoicesStartTakeTheirGainAndStop) {
    MixerAudioBackend mixer("dummy");
    if (!mixer.isOpen()) GTEST_SKIP() << "SDL's dummy audio driver did not open here";
    int a = mixer.Start(*clip, 0, false, 0.5f);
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
    mixer.SetGain(12345, 1.f);
    EXPECT_EQ(mixer.Start(*clip, 31.0, false, 1.f), 0) << "past the end there is nothing to play";
    mixer.Update();
    EXPECT_TRUE(mixer.IsSounding(b));
}

TEST_F(MixerTest, AFileThatDoesNotDecodeIsReportedOnce) {
    MixerAudioBackend mixer("dummy");
    if (!mixer.isOpen()) GTEST_SKIP() << "SDL's dummy audio driver did not open here";
    auto path = files.Write("broken.wav", "RIFF....WAVEnot a sound");
    AudioClip broken(path.string(), 8000, 1, 100);
    LogCapture log;
    EXPECT_EQ(mixer.Start(broken, 0, false, 1.f), 0);
    EXPECT_EQ(mixer.Start(broken, 0, false, 1.f), 0);
    EXPECT_EQ(log.Count(LogLevel::Error), 1u);
    EXPECT_TRUE(log.Contains("broken.wav"));
}

TEST_F(MixerTest, SourcesOnTheMixerFollowTheEngineClock) {
    auto backend = std::make_unique<MixerAudioBackend>("dummy");
    if (!backend->isOpen()) GTEST_SKIP() << "SDL's dummy audio driver did not open here";
    MixerAudioBackend* mixer = backend.get();
    engine.AddSubsystem<AudioSystem>(engine, std::move(backend));
    Node* n = engine.CreateNode("sound");
    n->AddComponent<AudioListener>();
    auto* s = n->AddComponent<AudioSource>();
    s->SetClip(std::make_shared<AudioClip>(clip->file(), 8000, 1, 8000));  // the engine's idea: 1 s
    s->Play();
    EXPECT_EQ(mixer->voiceCount(), 1u);
    Frames(4, 0.25);
    EXPECT_FALSE(s->isPlaying());
    EXPECT_EQ(mixer->voiceCount(), 0u) << "the voice stops when the source's clock says so";
}

}  // namespace
