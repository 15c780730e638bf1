// Sound, animation and video components named in prefab files: their fields, the assets they load by
// resource path, and one line for each bad field.
#include <gtest/gtest.h>

#include "engine/anim/animator.h"
#include "engine/anim/skeletal_animation_2d.h"
#include "engine/audio/audio_listener.h"
#include "engine/audio/audio_source.h"
#include "engine/audio/audio_system.h"
#include "engine/core/log.h"
#include "engine/engine_components.h"
#include "engine/resources/audio_clip.h"
#include "engine/resources/resources.h"
#include "engine/video/video_player.h"
#include "support/engine_fixture.h"
#include "support/temp_content.h"
#include "support/wav_file.h"

using namespace engine;

namespace {

// Each test writes prefab JSON into a temporary content folder, instantiates it through Resources
// and inspects the components that result. SetUp supplies the engine's component types, a short
// sound and an animator controller, which the prefabs refer to by path without extension. One test
// checks that good fields arrive and take effect on waking and over frames; the other checks that
// bad fields are logged while the node tree is still built.
class MediaPrefabs : public testsupport::EngineTest {
protected:
    testsupport::TempContent content;
    Resources* resources = nullptr;
    void SetUp() override {
        // The temporary folder is the only content root, so asset paths in the prefabs resolve
        // inside it.
        resources =
            &engine.AddSubsystem<Resources>(engine, std::vector<std::filesystem::path>{content.root()});
        // Has to come before the first Instantiate, since a prefab finds its component types by
        // their registered names.
        RegisterEngineComponents(*resources);
        content.Write("Sounds/engine.wav", testsupport::SilentWav(1000, 1, 500));
        // Animator states may be objects or bare names, as "hurt" shows; no start state is named,
        // and the first one is expected to be current.
        content.Write("Animators/Rider/rider_motor.controller",
                      R"({"states": [{"name": "drive", "length": 1, "loop": true}, "hurt"]})");
    }
};

TEST_F(MediaPrefabs, FieldsReachTheComponents) {
    content.Write("Entities/Player/player.prefab", R"({
      "components": [
        {"type": "AudioListener"},
        {"type": "AudioSource", "clip": "Sounds/engine", "loop": true, "volume": 0.5, "playOnAwake": true},
        {"type": "Animator", "controller": "Animators/Rider/rider_motor", "applyRootMotion": true, "speed": 2}
      ],
      "children": [
        {"name": "finger", "components": [{"type": "SkeletalAnimation2D",
          "animations": [{"name": "animation", "length": 1.5}, {"name": "tap", "length": 0.5}],
          "skins": ["default", "English"], "skin": "English", "animation": "tap", "loop": false,
          "unscaledTime": false}]},
        {"name": "VideoPlayer", "components": [{"type": "VideoPlayer", "url": "MoreGame/ad.mp4",
          "playOnAwake": false, "isLooping": true, "aspectRatio": "FitOutside", "audioOutputMode": "Direct",
          "controlledAudioTrackCount": 2}]}
      ]
    })");
    // Capturing starts before the load so that messages from parsing and from building are both
    // seen.
    LogCapture log;
    Node* player = resources->Instantiate("Entities/Player/player");
    ASSERT_NE(player, nullptr);
    // An unknown component field is logged as a warning, so a count of zero also shows that the
    // field names above are recognised.
    EXPECT_EQ(log.Count(LogLevel::Warning), 0u);

    auto* source = player->GetComponent<AudioSource>();
    ASSERT_NE(source, nullptr);
    ASSERT_NE(source->clip(), nullptr);
    // 500 / 1000 from the SilentWav arguments gives half a second.
    EXPECT_FLOAT_EQ(source->clip()->length(), 0.5f);
    EXPECT_TRUE(source->loop);
    EXPECT_FLOAT_EQ(source->volume(), 0.5f);
    EXPECT_TRUE(source->isPlaying()) << "plays on awake";
    EXPECT_NE(AudioSystem::Of(engine).listener(), nullptr);

    auto* anim = player->GetComponent<Animator>();
    ASSERT_NE(anim, nullptr);
    EXPECT_TRUE(anim->applyRootMotion);
    // The controller file says only "drive"; the layer name is put in front of it.
    EXPECT_EQ(anim->GetCurrentAnimatorStateInfo(0).fullPath, "Base Layer.drive");
    // 15 frames of a sixtieth are 0.25 s; at speed 2 that is 0.5 s of a state 1 s long, so half of
    // it has played.
    Frames(15);
    EXPECT_NEAR(anim->GetCurrentAnimatorStateInfo(0).normalizedTime, 0.5f, 1e-4f) << "at speed 2";

    auto* finger = player->Find("finger")->GetComponent<SkeletalAnimation2D>();
    ASSERT_NE(finger, nullptr);
    // "tap" is second in the list, so it was chosen by the prefab's "animation" field and not by
    // position.
    EXPECT_EQ(finger->animationName(), "tap");
    EXPECT_FALSE(finger->loop());
    EXPECT_EQ(finger->skin(), "English");
    EXPECT_FALSE(finger->unscaledTime);

    auto* video = player->Find("VideoPlayer")->GetComponent<VideoPlayer>();
    ASSERT_NE(video, nullptr);
    EXPECT_EQ(video->url, "MoreGame/ad.mp4");
    EXPECT_TRUE(video->isLooping);
    EXPECT_EQ(video->aspectRatio, VideoAspectRatio::FitOutside);
    EXPECT_EQ(video->controlledAudioTrackCount(), 2);
    // The test writes no video file: it checks only the fields, and that playOnAwake set to false
    // keeps the player stopped.
    EXPECT_FALSE(video->isPlaying());
}

TEST_F(MediaPrefabs, BadFieldsAreOneLineEach) {
    content.Write("Entities/Bad.prefab", R"({
      "components": [
        {"type": "AudioSource", "clip": "Sounds/nope"},
        {"type": "Animator", "controller": "Animators/nope"}
      ],
      "children": [
        {"name": "hint", "components": [{"type": "SkeletalAnimation2D",
          "animations": [{"name": "animation"}, {"name": "tap", "length": 0.5}]}]},
        {"name": "video", "components": [{"type": "VideoPlayer", "aspectRatio": "Zoom"}]}
      ]
    })");
    LogCapture log;
    Node* bad = resources->Instantiate("Entities/Bad");
    // A bad asset path or field does not fail the prefab; the root still comes back.
    ASSERT_NE(bad, nullptr);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "names no audio clip 'Sounds/nope'"));
    EXPECT_TRUE(log.Contains(LogLevel::Error, "names no animator controller 'Animators/nope'"));
    // The entry called "animation" has a name but no length, so it is dropped and leaves "tap"
    // alone in the list.
    EXPECT_TRUE(log.Contains(LogLevel::Error, "without a name or a length"));
    EXPECT_TRUE(log.Contains(LogLevel::Error, "has no member 'Zoom'"));
    // With the clip or controller missing, the component is still attached, only without its
    // asset, so the pointers here are valid.
    EXPECT_FALSE(bad->GetComponent<AudioSource>()->isPlaying());
    EXPECT_FALSE(bad->GetComponent<Animator>()->hasController());
    auto* hint = bad->Find("hint")->GetComponent<SkeletalAnimation2D>();
    // The prefab names no animation to start, so the first usable entry is taken.
    EXPECT_EQ(hint->animationName(), "tap") << "the good entry still plays";
    Frames(2);  // and nothing breaks while they run
}

}  // namespace
