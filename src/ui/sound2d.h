#pragma once
// The audio player on the application object: effects on a pool of sources that grows on demand and
// is never shrunk, one music source with cross-fades on unscaled time, and the two mute switches that
// survive restarts (through Archive, as 1 and 0). Effect ids count up from 1 for the whole run and are
// never handed out twice; the ids of finished effects are forgotten every frame. Game code plays sounds
// by key through SampleSound2D.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/object.h"

namespace engine {
class AudioClip;
class AudioSource;
}  // namespace engine

class Sound2D : public engine::Component {
public:
    static constexpr const char* kSoundEffectMuteKey = "IsSoundEffectMute";
    static constexpr const char* kBackgroundMuteKey = "IsBackgroundMute";

    static inline engine::Weak<Sound2D> _instance;
    static inline bool sIsSoundEffectMuteRead = false;
    static inline bool sIsSoundEffectMute = false;
    static inline bool sIsBackgroundMuteRead = false;
    static inline bool sIsBackgroundMute = false;
    // The current music, or none.
    static inline engine::Weak<engine::AudioSource> sAudioBackgroundSource;
    // Clip path of the current music; "" when none.
    static inline std::string sLastClipResName;
    // Effect id -> the source playing it.
    static inline std::map<int, engine::Weak<engine::AudioSource>> sAudioEffectSources;
    // Every effect source ever made, in order.
    static inline std::vector<engine::Weak<engine::AudioSource>> sAudioEffectSourceBuffer;
    // The last id handed out.
    static inline int sAutomaticId = 0;
    // Replaces the packaged clips when set.
    static inline std::function<std::shared_ptr<engine::AudioClip>(const std::string&)> loadAudioClip;

    // The effect's id; 0 (logged) without a player.
    static int PlayEffect(const std::string& clipResName, bool isLoop, float delay, float volume);
    static void StopEffect(int id);
    // None once the id has been forgotten.
    static engine::AudioSource* QueryEffect(int id);
    // The same clip again goes on without a restart; another one fades in from 0 while the old one
    // fades out over lastFadeoutDuration.
    static void PlayBackground(const std::string& clipResName, float volume, float fadeInDuration,
                               float lastFadeoutDuration);
    static void StopBackground(float fadeoutDuration);
    static std::shared_ptr<engine::AudioClip> LoadAudioClip(const std::string& clipResName);

    // Read from Archive once, then cached. Setting one saves it and applies it at once to the sources
    // (every effect source, or the current music): muted sources run on silently.
    static bool IsSoundEffectMute();
    static void SetIsSoundEffectMute(bool mute);
    static bool IsBackgroundMute();
    static void SetIsBackgroundMute(bool mute);

    // Back to the start of a run: no player, no sources, ids from 1, mutes read again, no clip hook.
    static void ResetForTests();

protected:
    void Awake() override;
    void Update() override;
    void OnDestroy() override;

private:
    static Sound2D* Player(const char* what);
    engine::AudioSource* FreeEffectSource();
    engine::Coroutine Retire(engine::Weak<engine::AudioSource> source, float seconds);

    // Ids to forget, kept between frames so the per-frame sweep makes no garbage.
    std::vector<int> mForget;
};
