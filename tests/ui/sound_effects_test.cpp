// Effects by key on the null backend and the stepped clock: overlapping plays, the key stopping what it
// started last, the pool handing finished sources on, delayed starts, looping keys, and bad input.
#include <gtest/gtest.h>

#include "engine/audio/audio_source.h"
#include "engine/core/log.h"
#include "engine/core/process_reset.h"
#include "ui/sample_sound2d.h"
#include "ui/sound2d.h"
#include "ui/sound2d_key2audio_proxy.h"
#include "ui/sound_game.h"

using engine::AudioSource;
using soundtest::SoundTest;

namespace {

// Walks the whole pool instead of asking by key, so a source that no key names any more still
// counts. An empty slot adds 0.
size_t PlayingEffectSources() {
    size_t n = 0;
    for (const auto& s : Sound2D::sAudioEffectSourceBuffer)
        n += s && s->isPlaying();
    return n;
}

// Each play takes the next id and overwrites the key's entry with it, so after two plays "1012"
// leads to id 2 and the first source is left with id 1. No frame passes between the plays, so both
// clicks are still live when they are counted.
TEST_F(SoundTest, TwoPlaysOfAKeyInOneFrameTakeTwoSourcesAndTheKeyStopsTheSecond) {
    SampleSound2D::PlayEffect("1012");
    AudioSource* first = SampleSound2D::QueryEffect("1012");
    SampleSound2D::PlayEffect("1012");
    AudioSource* second = SampleSound2D::QueryEffect("1012");
    ASSERT_TRUE(first && second);
    EXPECT_NE(first, second);
    EXPECT_EQ(Sound2D::QueryEffect(1), first);
    EXPECT_EQ(Sound2D::QueryEffect(2), second);
    EXPECT_EQ(game->LiveVoices("click"), 2u);
    EXPECT_FLOAT_EQ(second->volume(), 0.8f);

    SampleSound2D::StopEffect("1012");
    EXPECT_TRUE(first->isPlaying()) << "the first play can no longer be stopped by its key";
    EXPECT_FALSE(second->isPlaying());
    EXPECT_EQ(SampleSound2D::QueryEffect("1012"), nullptr);
    EXPECT_EQ(SampleSound2D::sSoundKeys.count("1012"), 0u) << "the stop forgets the key";
    EXPECT_EQ(game->LiveVoices("click"), 1u);
}

TEST_F(SoundTest, AFinishedSourceIsHandedOnAFrameLaterAndItsIdIsForgotten) {
    SampleSound2D::PlayEffect("1012");  // 0.25 s
    AudioSource* source = SampleSound2D::QueryEffect("1012");
    ASSERT_TRUE(source);
    // One step of 0.25 s is the click's full length, so the clip ends within this single frame.
    Quarters(1);
    EXPECT_FALSE(source->isPlaying());
    EXPECT_TRUE(Sound2D::sAudioEffectSources.empty()) << "finished ids are forgotten in the frame";
    EXPECT_EQ(SampleSound2D::QueryEffect("1012"), nullptr) << "the key still names the forgotten id";
    EXPECT_EQ(SampleSound2D::sSoundKeys.at("1012"), 1);

    SampleSound2D::PlayEffect("1027");
    EXPECT_EQ(SampleSound2D::QueryEffect("1027"), source) << "the idle source is reused";
    EXPECT_EQ(SampleSound2D::sSoundKeys.at("1027"), 2) << "ids go on counting";
    EXPECT_EQ(Sound2D::sAudioEffectSourceBuffer.size(), 1u);
    EXPECT_TRUE(source->loop) << "the reused source takes the new row's settings";
    EXPECT_FLOAT_EQ(source->volume(), 0.6f);

    // The source now plays for "1027" as id 2, while "1012" still holds id 1. The stale key must
    // not cut off the source's new user, which it would do if keys remembered sources instead of
    // ids.
    SampleSound2D::StopEffect("1012");
    EXPECT_TRUE(source->isPlaying()) << "a key whose id was forgotten stops nothing";
}

TEST_F(SoundTest, ASourceWaitingForItsDelayedStartIsNotHandedOn) {
    SampleSound2D::PlayEffect("1031");  // starts after 1 s
    AudioSource* delayed = SampleSound2D::QueryEffect("1031");
    ASSERT_TRUE(delayed);
    // Half of the 1 s delay: the source is taken but has no voice yet, so a pool that looked only
    // for silent sources would give it to the click below.
    Quarters(2);
    EXPECT_EQ(SampleSound2D::QueryEffect("1031"), delayed) << "a waiting effect is not forgotten";
    EXPECT_EQ(game->LiveVoices("finish_fanfare"), 0u);

    SampleSound2D::PlayEffect("1012");
    EXPECT_NE(SampleSound2D::QueryEffect("1012"), delayed);
    // Brings the wait to 0.5 + 0.5 = 1 s, the row's delay. The fanfare lasts 0.5 s, so it is still
    // sounding at the checks.
    Quarters(2);
    EXPECT_EQ(game->LiveVoices("finish_fanfare"), 1u) << "the delayed clip starts, and is its own";
    EXPECT_TRUE(delayed->isPlaying());
}

TEST_F(SoundTest, ALoopingKeyPlayedAgainKeepsItsLoopSoItsStopSilencesIt) {
    // Boosting on a ribbon replays "1027" every 0.3 s and stops it by key when the boost ends.
    SampleSound2D::PlayEffect("1027");
    AudioSource* loop = SampleSound2D::QueryEffect("1027");
    ASSERT_TRUE(loop);
    // Six replays a quarter second apart cover 1.5 s, longer than the 1 s clip, so the loop must
    // also run past its end without losing its source or id.
    for (int impulse = 0; impulse < 6; ++impulse) {
        Quarters(1);
        SampleSound2D::PlayEffect("1027");
    }
    EXPECT_EQ(SampleSound2D::QueryEffect("1027"), loop);
    EXPECT_EQ(SampleSound2D::sSoundKeys.at("1027"), 1);
    EXPECT_EQ(game->LiveVoices("boost_loop"), 1u);

    SampleSound2D::StopEffect("1027");
    EXPECT_EQ(PlayingEffectSources(), 0u) << "no loop is left that nothing stops";
    EXPECT_EQ(game->LiveVoices("boost_loop"), 0u);

    SampleSound2D::PlayEffect("1027");
    EXPECT_TRUE(SampleSound2D::QueryEffect("1027")) << "after its stop the key loops again";
    // The six replays used up no id: the first play had 1, and the first one after the stop gets
    // 2.
    EXPECT_EQ(SampleSound2D::sSoundKeys.at("1027"), 2);
}

TEST_F(SoundTest, WithoutAHookEveryPlayLogsOneErrorLineAndSoundsNothing) {
    // Takes away the hook that the SoundGame constructor set. It is a static, and the next SetUp
    // sets it again along with its new game.
    SampleSound2D::OnKey2Audio = nullptr;
    struct Case {
        const char* name;
        void (*play)();
    };
    const Case cases[] = {
        {"effect", [] { SampleSound2D::PlayEffect("1012"); }},
        {"music", [] { SampleSound2D::PlayBackground("2001", 1, 1); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A capture of its own for each case keeps the expected count at 1 instead of letting it
        // add up across the table.
        engine::LogCapture log;
        c.play();
        Quarters(1);
        EXPECT_EQ(log.Count(engine::LogLevel::Error), 1u);
        EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "必须做一个Key转audio信息的代理！"));
        EXPECT_EQ(game->backend->startCount(), 0);
    }
    EXPECT_TRUE(Sound2D::sAudioEffectSourceBuffer.empty());
    EXPECT_EQ(Sound2D::sAudioBackgroundSource.get(), nullptr);
}

TEST_F(SoundTest, BadKeysAndClipsAreLoggedAndStaySilent) {
    struct Case {
        const char* name;
        const char* key;
        const char* logged;
    };
    // The two fail at different steps: "1999" finds no row at all, while "1050" has a row whose
    // clip is absent from kClips, so only loading it fails.
    const Case cases[] = {
        {"a key without a row", "1999", "no row '1999' in SoundTemplate"},
        {"a clip that is not packaged", "1050", "Sounds/Sfx/not_packaged"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine::LogCapture log;
        SampleSound2D::PlayEffect(c.key);
        SampleSound2D::PlayBackground(c.key, 1, 1);
        Quarters(1);
        EXPECT_TRUE(log.Contains(c.logged));
        EXPECT_EQ(game->backend->startCount(), 0);
        EXPECT_EQ(SampleSound2D::QueryEffect(c.key), nullptr);
    }
    SampleSound2D::PlayEffect("");
    SampleSound2D::StopEffect("never played");
    EXPECT_EQ(SampleSound2D::sSoundKeys.count(""), 0u);
}

TEST_F(SoundTest, TheKeyHookReadsTheSoundRow) {
    std::optional<SampleSound2D::AudioInfo> info = Sound2DKey2AudioProxy::OnKey2Audio("1031");
    ASSERT_TRUE(info);
    EXPECT_EQ(info->clipPath, "Sounds/Sfx/finish_fanfare");
    EXPECT_FALSE(info->isLoop);
    EXPECT_FLOAT_EQ(info->delay, 1.f);
    EXPECT_FLOAT_EQ(info->volume, 1.f);
    EXPECT_TRUE(Sound2DKey2AudioProxy::OnKey2Audio("1027")->isLoop);
    EXPECT_EQ(Sound2DKey2AudioProxy::OnKey2AudioNoParam("2002"), "Sounds/Music/race");
    EXPECT_EQ(Sound2DKey2AudioProxy::OnKey2AudioNoParam("1999"), "");
}

// Runs without the fixture, so it has to reset the statics itself, before and after. The engine
// gets no Sound2D, and the hook returns a fixed row so that a play gets past the key lookup and
// fails at the missing player.
TEST(SoundWithoutPlayer, PlaysAreLoggedAndNothingBreaks) {
    engine::ResetProcess();
    engine::Engine engine;
    engine::LogCapture log;
    SampleSound2D::OnKey2Audio = [](const std::string&) {
        return std::optional<SampleSound2D::AudioInfo>(
            SampleSound2D::AudioInfo{"Sounds/Ui/click", false, 0, 1});
    };
    SampleSound2D::PlayEffect("1012");
    SampleSound2D::PlayBackground("2001", 1, 1);
    SampleSound2D::StopEffect("1012");
    engine.Step(0.25);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "no audio player"));
    EXPECT_EQ(Sound2D::sAutomaticId, 0);
    engine::ResetProcess();
}

}  // namespace
