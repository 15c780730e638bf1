#pragma once
// Sound by numeric text key ("1012" click, "2001" home music): a key hook turns the key into a clip and
// how to play it, and each key remembers the effect it started last, so the key can stop it. A looping
// key played again while its loop still sounds keeps that loop rather than starting a second one that
// nothing could stop; other keys overlap.
#include <functional>
#include <map>
#include <optional>
#include <string>

namespace engine {
class AudioSource;
}

class SampleSound2D {
public:
    SampleSound2D() = delete;

    // How a key plays.
    struct AudioInfo {
        std::string clipPath;
        bool isLoop = false;
        float delay = 0.f;  // seconds
        float volume = 1.f;
    };

    // Key -> how it plays; none for a key it does not know (the hook logs it). Empty until installed.
    static inline std::function<std::optional<AudioInfo>(const std::string&)> OnKey2Audio;
    // Key -> clip path; installed alongside, not used here.
    static inline std::function<std::string(const std::string&)> OnKey2AudioNoParam;
    // Key -> id of the effect it started last (0 until it played one).
    static inline std::map<std::string, int> sSoundKeys;

    static void PlayEffect(const std::string& key);
    // Stops the key's effect, if it still plays, and forgets the key.
    static void StopEffect(const std::string& key);
    // The source of the key's last effect; none when it never played or that effect was forgotten.
    static engine::AudioSource* QueryEffect(const std::string& key);
    // The key's music; the row's loop flag and delay do not apply to music.
    static void PlayBackground(const std::string& key, float fadeInDuration, float lastFadeoutDuration);

    static bool IsSoundEffectMute();
    static void SetIsSoundEffectMute(bool mute);
    static bool IsBackgroundMute();
    static void SetIsBackgroundMute(bool mute);

    // No hooks, no keys.
    static void ResetForTests();
};
