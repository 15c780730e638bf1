// Audio sources on the stepped clock with the null backend: when clips start and stop, delayed starts,
// loops, the gain each voice gets, and the volume tween.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/audio/audio_listener.h"
#include "engine/audio/audio_source.h"
#include "engine/audio/audio_system.h"
#include "engine/audio/null_audio_backend.h"
#include "engine/core/log.h"
#include "engine/resources/audio_clip.h"
#include "engine/tween/audio_tweens.h"
#include "engine/tween/tweens.h"
#include "support/engine_fixture.h"

using namespace engine;

namespace {

// A clip of `seconds` at 1000 samples a second; no file behind it, which the null backend never needs.
std::shared_ptr<AudioClip> Clip(double seconds, const std::string& file = "clip.wav") {
    // The cast drops any fraction of a sample, so 1.0 gives 1000 samples, and 0.0 gives an empty
    // clip.
    return std::make_shared<AudioClip>(file, 1000, 1, static_cast<long long>(seconds * 1000));
}

// An engine with the audio system on a null backend, and one node that carries the listener and
// the sources. The pointers are borrowed: the engine owns what they point to, so they hold only
// while it keeps the system and the node.
class AudioTest : public testsupport::EngineTest {
protected:
    NullAudioBackend* backend = nullptr;
    AudioSystem* audio = nullptr;
    Node* host = nullptr;

    void SetUp() override {
        auto b = std::make_unique<NullAudioBackend>();
        // Taken before the move, which leaves b empty; the backend itself stays where it is.
        backend = b.get();
        audio = &engine.AddSubsystem<AudioSystem>(engine, std::move(b));
        host = engine.CreateNode("__zpapplication__");
        // Voices get a gain of 0 while there is no listener, so the gain tests depend on this one.
        host->AddComponent<AudioListener>();
    }
    AudioSource* Source(double seconds, bool loop = false) {
        auto* s = host->AddComponent<AudioSource>();
        s->SetClip(Clip(seconds));
        s->loop = loop;
        return s;
    }
    // Quarter-second frames keep the sums exact.
    void Quarters(int n) { Frames(n, 0.25); }
    // The source passed in is ignored: this finds the voice started last, by the count of starts,
    // and only when it is the single one alive. With no voice or with several it returns null, so
    // a test with two sources has to ask the backend by number.
    const NullAudioBackend::Voice* VoiceOf(const AudioSource*) const {
        return backend->voiceCount() == 1 ? backend->voice(backend->startCount()) : nullptr;
    }
};

TEST_F(AudioTest, ClipsPlayForTheirLengthOnTheUnscaledClock) {
    struct Case {
        const char* name;
        double length;
        bool loop;
        float delay;
        float timeScale;
        int quarters;  // frames of 0.25 s after the call
        bool playing;
        float time;
        size_t voices;
    };
    // Nine quarters of a 1 s loop are 2.25 s, which wraps to 0.25. After a 0.5 s delay, three
    // quarters leave 0.25 s played and six reach the end at 1.5 s. A waiting source has no voice
    // yet and stands at 0, and one that has ended goes back to 0.
    const Case cases[] = {
        {"halfway", 1.0, false, 0, 1, 2, true, 0.5f, 1},
        {"ends at its length", 1.0, false, 0, 1, 4, false, 0.f, 0},
        {"ends at time scale 0 too", 1.0, false, 0, 0, 4, false, 0.f, 0},
        {"a loop wraps", 1.0, true, 0, 1, 9, true, 0.25f, 1},
        {"waiting counts as playing", 1.0, false, 0.5f, 1, 1, true, 0.f, 0},
        {"starts after its delay", 1.0, false, 0.5f, 1, 3, true, 0.25f, 1},
        {"ends a length after the delay", 1.0, false, 0.5f, 1, 6, false, 0.f, 0},
        {"a delay waits at time scale 0", 1.0, false, 0.5f, 0, 3, true, 0.25f, 1},
        {"an empty clip ends at once", 0.0, false, 0, 1, 1, false, 0.f, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The rows share one engine, so each sets the scale and inherits nothing from the row
        // before.
        engine.time().SetTimeScale(c.timeScale);
        AudioSource* s = Source(c.length, c.loop);
        s->PlayDelayed(c.delay);
        // True for the empty clip too: its end is seen only when a frame steps the source.
        EXPECT_TRUE(s->isPlaying()) << "playing (or waiting) from the call on";
        Quarters(c.quarters);
        EXPECT_EQ(s->isPlaying(), c.playing);
        EXPECT_FLOAT_EQ(s->time(), c.time);
        EXPECT_EQ(backend->voiceCount(), c.voices);
        // Also clears the way for the next row, which counts voices from none.
        engine.DestroyImmediate(s);
        EXPECT_EQ(backend->voiceCount(), 0u) << "a destroyed source leaves no voice behind";
    }
}

TEST_F(AudioTest, SourceStartedBeforeTheAudioStepOfItsFrameDoesNotMoveOnInThatFrame) {
    AudioSource* s = Source(1.0);
    bool once = true;
    // An input handler that runs ahead of the audio step, as the window's own events may.
    engine.AddPhaseHandler(
        Phase::Input,
        [&] {
            // Plays in the first frame only; a Play in the second would start the clip over and
            // hide the step this test looks for.
            if (once) s->Play();
            once = false;
        },
        PhaseOrder::kAudioStep - 1);
    // The order one below kAudioStep makes Play run first and the audio step after it in the same
    // frame. That step must not add the frame's 0.25 s, which passed before the call; the next
    // frame is the first to count.
    Quarters(1);
    EXPECT_FLOAT_EQ(s->time(), 0.f);
    Quarters(1);
    EXPECT_FLOAT_EQ(s->time(), 0.25f);
}

TEST_F(AudioTest, StopPlayAgainAndNewClips) {
    AudioSource* s = Source(1.0);
    s->Play();
    Quarters(3);
    s->Play();
    EXPECT_FLOAT_EQ(s->time(), 0.f) << "Play starts over";
    // Together the two runs last 1.5 s, longer than the clip, so it is still playing only if the
    // second began at 0.
    Quarters(3);
    EXPECT_TRUE(s->isPlaying()) << "a second play runs its full length";

    s->PlayDelayed(0.5f);
    s->Stop();
    // One second goes well past the 0.5 s delay, so a start that was still pending would have made
    // a voice by now.
    Quarters(4);
    EXPECT_FALSE(s->isPlaying());
    EXPECT_EQ(backend->voiceCount(), 0u) << "a stop cancels the pending start";

    s->Play();
    // No frame runs between this and the checks: the change of clip itself has to stop the voice.
    s->SetClip(Clip(2.0));
    EXPECT_FALSE(s->isPlaying()) << "a new clip stops the source";
    EXPECT_EQ(backend->voiceCount(), 0u);

    s->loop = true;
    s->Play();
    Quarters(2);
    // The clip is now 2 s long. From 1.5, three quarters come to 2.25, which wraps to 0.25.
    s->SetTime(1.5f);
    ASSERT_NE(VoiceOf(s), nullptr);
    EXPECT_DOUBLE_EQ(VoiceOf(s)->position, 1.5) << "a seek restarts the voice there";
    Quarters(3);
    EXPECT_FLOAT_EQ(s->time(), 0.25f);
}

TEST_F(AudioTest, LoopSwitchedOnWhilePlayingKeepsTheVoiceGoing) {
    AudioSource* s = Source(1.0);
    s->Play();
    // The voice was started to play once, so setting the flag is not enough: the source has to
    // swap it for a looping one before the clip runs out.
    s->loop = true;
    Quarters(5);
    EXPECT_TRUE(s->isPlaying());
    ASSERT_NE(VoiceOf(s), nullptr);
    EXPECT_TRUE(VoiceOf(s)->loop) << "the voice that played once was replaced by a looping one";
    s->loop = false;
    // Five quarters left the loop at 0.25, so three more bring it exactly to its end.
    Quarters(3);
    EXPECT_FALSE(s->isPlaying()) << "switched off, the pass in progress is the last";
}

TEST_F(AudioTest, GainIsListenerVolumeTimesVolumeAndMuteSilencesWithoutStopping) {
    AudioSource* s = Source(2.0, true);
    s->SetVolume(0.5f);
    s->Play();
    ASSERT_NE(VoiceOf(s), nullptr);
    // Starting a voice raises this count, so an equal count later shows that mute did not restart
    // anything.
    const int voice = backend->startCount();
    EXPECT_FLOAT_EQ(VoiceOf(s)->gain, 0.5f);

    audio->SetListenerVolume(0.5f);
    EXPECT_FLOAT_EQ(VoiceOf(s)->gain, 0.25f) << "the listener volume reaches playing voices at once";
    s->SetMute(true);
    EXPECT_FLOAT_EQ(VoiceOf(s)->gain, 0.f);
    // The source's clock runs on while it is muted, which is why it stands at 0.5 below.
    Quarters(2);
    EXPECT_TRUE(s->isPlaying());
    s->SetMute(false);
    EXPECT_FLOAT_EQ(VoiceOf(s)->gain, 0.25f);
    EXPECT_EQ(backend->startCount(), voice) << "unmuted, the same voice goes on where it was";
    EXPECT_FLOAT_EQ(s->time(), 0.5f);

    // Volumes are clamped to between 0 and 1: 3 becomes 1, and the listener's -1 becomes 0.
    s->SetVolume(3.f);
    EXPECT_FLOAT_EQ(s->volume(), 1.f);
    audio->SetListenerVolume(-1.f);
    EXPECT_FLOAT_EQ(audio->listenerVolume(), 0.f);
    EXPECT_FLOAT_EQ(VoiceOf(s)->gain, 0.f);
}

TEST_F(AudioTest, WithoutAListenerSourcesRunUnheard) {
    LogCapture log;
    engine.DestroyImmediate(host->GetComponent<AudioListener>());
    AudioSource* a = Source(1.0);
    AudioSource* b = Source(1.0);
    a->Play();
    b->Play();
    EXPECT_EQ(log.Count(LogLevel::Warning), 1u) << "one line, not one per source";
    EXPECT_TRUE(log.Contains("no audio listener"));
    // Two voices are alive, for which VoiceOf would return null, so the first is asked for by its
    // number.
    EXPECT_FLOAT_EQ(backend->voice(1)->gain, 0.f);
    host->AddComponent<AudioListener>();
    EXPECT_FLOAT_EQ(backend->voice(1)->gain, 1.f) << "heard as soon as a listener comes";
    // Four quarters are the whole clip counted from Play, not from when the listener came back.
    Quarters(4);
    EXPECT_FALSE(a->isPlaying()) << "the clock ran meanwhile";
}

TEST_F(AudioTest, BadCallsAreOneLineAndPlayNothing) {
    LogCapture log;
    auto* empty = host->AddComponent<AudioSource>();
    empty->Play();
    EXPECT_FALSE(empty->isPlaying());
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "has no clip"));

    AudioSource* s = Source(1.0);
    s->SetEnabled(false);
    s->Play();
    EXPECT_FALSE(s->isPlaying());
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "disabled or inactive"));

    s->SetEnabled(true);
    s->Play();
    // The whole node goes inactive here, where the case above disabled only the component; the
    // voice has to go in both.
    host->SetActive(false);
    EXPECT_FALSE(s->isPlaying()) << "a source stops with its node";
    EXPECT_EQ(backend->voiceCount(), 0u);
}

TEST_F(AudioTest, VolumeTweenFadesOnUnscaledTimeAndDiesWithItsTarget) {
    engine.time().SetTimeScale(0.f);
    AudioSource* s = Source(4.0, true);
    s->SetVolume(0.f);
    s->Play();
    // The game's time scale is 0, so only an unscaled tween moves. Linear ease makes half the time
    // half the volume, and the voice's gain follows it.
    tween::Fade(s, 1.f, 1.f).SetEase(Ease::Linear).SetUnscaled();
    Quarters(2);
    EXPECT_NEAR(s->volume(), 0.5f, 1e-5f);
    EXPECT_NEAR(VoiceOf(s)->gain, 0.5f, 1e-5f);
    // Kill returns how many tweens it stopped; the volume then stays where the fade had brought
    // it.
    EXPECT_EQ(Tweens::Of(engine).Kill(s), 1) << "found by its source";
    Quarters(2);
    EXPECT_NEAR(s->volume(), 0.5f, 1e-5f);

    tween::Fade(s, 0.f, 1.f).SetUnscaled();
    // Only the component goes, while its node stays. The tween lasts its full second, active after
    // two quarters and gone after four, and must not write to the destroyed source.
    engine.DestroyImmediate(s);
    Quarters(2);
    EXPECT_EQ(Tweens::Of(engine).activeCount(), 1u) << "the node lives on, so does the tween";
    Quarters(2);
    EXPECT_EQ(Tweens::Of(engine).activeCount(), 0u) << "and it ran out without touching the source";

    LogCapture log;
    // A null source gives back an inactive tween and an error line, not a crash.
    EXPECT_FALSE(tween::Fade(static_cast<AudioSource*>(nullptr), 1.f, 1.f).isActive());
    EXPECT_TRUE(log.Contains(LogLevel::Error, "without a source"));
}

}  // namespace
