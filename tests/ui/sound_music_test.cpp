// Music and the mute switches: the same music asked for again, cross-fades on unscaled time (also with
// the game frozen), and mutes that are saved as 1 and 0, come back after a restart and act at once.
#include <gtest/gtest.h>

#include "engine/audio/audio_source.h"
#include "engine/core/object.h"
#include "engine/services/key_value_store.h"
#include "ui/sample_sound2d.h"
#include "ui/sound2d.h"
#include "ui/sound_game.h"

using engine::AudioSource;
using engine::Weak;
using soundtest::SoundTest;

namespace {

// The clip's time shows it: 0.5 s after two quarters, still 0.5 s right after the second request,
// then 0.75 s. A restart would have put it back to 0 and raised the start count.
TEST_F(SoundTest, TheMusicAlreadyPlayingIsNotRestarted) {
    SampleSound2D::PlayBackground("2001", 1, 1);
    AudioSource* music = Sound2D::sAudioBackgroundSource.get();
    ASSERT_TRUE(music);
    Quarters(2);
    const int starts = game->backend->startCount();
    // Every scene start asks for the home music again.
    SampleSound2D::PlayBackground("2001", 1, 1);
    EXPECT_EQ(Sound2D::sAudioBackgroundSource.get(), music);
    EXPECT_FLOAT_EQ(music->time(), 0.5f);
    EXPECT_EQ(game->backend->startCount(), starts);
    Quarters(1);
    EXPECT_FLOAT_EQ(music->time(), 0.75f);
}

TEST_F(SoundTest, ASwitchOfMusicCrossFadesOnUnscaledTimeAndThenDropsTheOldSource) {
    // The second pass stops scaled time, so its fades can finish only if they run on the unscaled
    // clock.
    for (float timeScale : {1.f, 0.f}) {
        SCOPED_TRACE(timeScale == 0.f ? "game frozen" : "time scale 1");
        game->engine.time().SetTimeScale(timeScale);
        SampleSound2D::PlayBackground("2001", 1, 1);
        Quarters(4);
        // A weak handle turns false once its source is destroyed, which is how the checks below
        // see the old music go; a raw pointer would dangle.
        Weak<AudioSource> home = Sound2D::sAudioBackgroundSource;
        ASSERT_TRUE(home);
        EXPECT_FLOAT_EQ(home->volume(), 1.f) << "faded in over 1 s";

        SampleSound2D::PlayBackground("2002", 1, 1);
        Weak<AudioSource> race = Sound2D::sAudioBackgroundSource;
        ASSERT_TRUE(race);
        EXPECT_NE(race.get(), home.get());
        EXPECT_EQ(Sound2D::sLastClipResName, "Sounds/Music/race");
        // Half of the 1 s fade. The single quarters below then check the old source at 0.75 s and
        // at 1 s.
        Quarters(2);
        ASSERT_TRUE(home);
        EXPECT_GT(home->volume(), 0.f);
        EXPECT_LT(home->volume(), 1.f) << "fading out";
        EXPECT_GT(race->volume(), 0.f);
        EXPECT_LT(race->volume(), 0.8f) << "fading in towards the row's 0.8";
        EXPECT_TRUE(home->isPlaying() && race->isPlaying()) << "both sound during the switch";
        Quarters(1);
        EXPECT_TRUE(home) << "still alive before 1 s has passed";
        Quarters(1);
        EXPECT_FALSE(home) << "gone after 1 s";
        ASSERT_TRUE(race);
        EXPECT_FLOAT_EQ(race->volume(), 0.8f);
        EXPECT_EQ(game->LiveVoices("Music/"), 1u);

        // Leaves no music and no remembered clip name for the next pass, which would otherwise
        // begin with the race music still playing.
        Sound2D::StopBackground(0);
        Quarters(1);
        EXPECT_FALSE(race) << "no fade: dropped at once";
        EXPECT_EQ(Sound2D::sLastClipResName, "");
    }
}

TEST_F(SoundTest, MutesAreSavedAsOneAndZeroComeBackAfterARestartAndActAtOnce) {
    SampleSound2D::SetIsSoundEffectMute(true);
    SampleSound2D::SetIsBackgroundMute(false);
    {
        // A second store opened on the same file reads what was written to disk, not what the
        // running game holds. The default of -1 tells a missing key from a stored 0.
        engine::KeyValueStore onDisk(data.path() / engine::KeyValueStore::kFileName);
        EXPECT_EQ(onDisk.GetInt("IsSoundEffectMute", -1), 1);
        EXPECT_EQ(onDisk.GetInt("IsBackgroundMute", -1), 0);
    }

    // The statics start afresh here, so the mutes checked next can come only from the file.
    Restart();
    EXPECT_TRUE(SampleSound2D::IsSoundEffectMute());
    EXPECT_FALSE(SampleSound2D::IsBackgroundMute());
    SampleSound2D::PlayEffect("1027");
    Quarters(1);
    ASSERT_TRUE(game->VoiceOf("boost_loop"));
    // Gain is what reaches the backend: 0 while muted and the row's 0.6 otherwise, with the source
    // playing on in both cases.
    EXPECT_FLOAT_EQ(game->VoiceOf("boost_loop")->gain, 0.f) << "a new effect starts muted";
    SampleSound2D::SetIsSoundEffectMute(false);
    EXPECT_FLOAT_EQ(game->VoiceOf("boost_loop")->gain, 0.6f) << "heard at once, without a frame";
    SampleSound2D::SetIsSoundEffectMute(true);
    EXPECT_FLOAT_EQ(game->VoiceOf("boost_loop")->gain, 0.f) << "the playing loop falls silent at once";
    EXPECT_TRUE(SampleSound2D::QueryEffect("1027")->isPlaying()) << "muted, not stopped";

    // With both times 0 the music has its full gain before any frame is stepped.
    SampleSound2D::PlayBackground("2001", 0, 0);
    ASSERT_TRUE(game->VoiceOf("home"));
    EXPECT_FLOAT_EQ(game->VoiceOf("home")->gain, 1.f);
    SampleSound2D::SetIsBackgroundMute(true);
    EXPECT_FLOAT_EQ(game->VoiceOf("home")->gain, 0.f);

    Restart();
    SampleSound2D::PlayBackground("2001", 0, 0);
    AudioSource* music = Sound2D::sAudioBackgroundSource.get();
    ASSERT_TRUE(music && game->VoiceOf("home"));
    EXPECT_TRUE(music->mute()) << "stored 1: the first music starts muted";
    EXPECT_FLOAT_EQ(game->VoiceOf("home")->gain, 0.f);
    // Muted music still runs: two quarters take it to 0.5 s, well inside the 2 s clip, so its time
    // has not wrapped when it is checked.
    Quarters(2);
    SampleSound2D::SetIsBackgroundMute(false);
    EXPECT_FLOAT_EQ(game->VoiceOf("home")->gain, 1.f) << "audible at once";
    EXPECT_FLOAT_EQ(music->time(), 0.5f) << "heard where it has run to while muted";
}

}  // namespace
