/*
 * Plays sounds by key on top of Sound2D: the OnKey2Audio hook describes the sound, Sound2D plays
 * it, and sSoundKeys keeps the returned effect id for StopEffect and QueryEffect. The hook must be
 * installed before the first play. The mute calls pass straight through to Sound2D, which holds
 * that state.
 */
#include "ui/sample_sound2d.h"

#include "engine/audio/audio_source.h"
#include "engine/core/log.h"
#include "engine/core/process_reset.h"
#include "ui/sound2d.h"

namespace {

constexpr const char* kNoHook = "必须做一个Key转audio信息的代理！";

}  // namespace

namespace {
// The key hooks and the playing keys live for the process; their first use adds the reset.
void ArmReset() {
    static engine::ProcessResetOnce once;
    once.Arm([] { SampleSound2D::ResetForTests(); });
}
}  // namespace

void SampleSound2D::PlayEffect(const std::string& key) {
    ArmReset();
    if (key.empty()) return;
    // Enters a new key with id 0, which Sound2D does not give to an effect, so querying it finds
    // no source. A key already present keeps its id.
    sSoundKeys.try_emplace(key, 0);
    if (!OnKey2Audio) {
        LOG_ERROR("sound") << kNoHook;
        return;
    }
    std::optional<AudioInfo> info = OnKey2Audio(key);
    if (!info) return;
    // Boosting replays its looping key every 0.3 s: a second loop would replace the key's id and play
    // on after the boost stops the key.
    if (info->isLoop) {
        engine::AudioSource* earlier = QueryEffect(key);
        if (earlier && earlier->isPlaying()) return;
    }
    // Overwrites the earlier id: if a one-shot key plays as effect 5 and again as 6, StopEffect
    // stops 6 while 5 runs to its end.
    sSoundKeys[key] = Sound2D::PlayEffect(info->clipPath, info->isLoop, info->delay, info->volume);
}

void SampleSound2D::StopEffect(const std::string& key) {
    ArmReset();
    auto it = sSoundKeys.find(key);
    if (it == sSoundKeys.end()) return;
    Sound2D::StopEffect(it->second);
    sSoundKeys.erase(it);
}

engine::AudioSource* SampleSound2D::QueryEffect(const std::string& key) {
    ArmReset();
    auto it = sSoundKeys.find(key);
    return it == sSoundKeys.end() ? nullptr : Sound2D::QueryEffect(it->second);
}

// Leaves sSoundKeys alone, so StopEffect does not reach the music.
void SampleSound2D::PlayBackground(const std::string& key, float fadeInDuration, float lastFadeoutDuration) {
    ArmReset();
    if (!OnKey2Audio) {
        LOG_ERROR("sound") << kNoHook;
        return;
    }
    std::optional<AudioInfo> info = OnKey2Audio(key);
    if (!info) return;
    Sound2D::PlayBackground(info->clipPath, info->volume, fadeInDuration, lastFadeoutDuration);
}

bool SampleSound2D::IsSoundEffectMute() {
    ArmReset();
    return Sound2D::IsSoundEffectMute();
}

void SampleSound2D::SetIsSoundEffectMute(bool mute) {
    ArmReset();
    Sound2D::SetIsSoundEffectMute(mute);
}

bool SampleSound2D::IsBackgroundMute() {
    ArmReset();
    return Sound2D::IsBackgroundMute();
}

void SampleSound2D::SetIsBackgroundMute(bool mute) {
    ArmReset();
    Sound2D::SetIsBackgroundMute(mute);
}

// Leaves the state of Sound2D as it is; that class arms a reset of its own.
void SampleSound2D::ResetForTests() {
    OnKey2Audio = nullptr;
    OnKey2AudioNoParam = nullptr;
    sSoundKeys.clear();
}
