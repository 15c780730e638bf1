/*
 * Plays effects and music through static calls that find the one live player in _instance, which
 * Awake sets. An effect gets a new id and a source from the pool; Update drops the id once the
 * source falls silent, and the source is then reused. Music gets a new source for each piece, so
 * the old one can fade out under the new one before Retire destroys it. The mute flags are read
 * from Archive on first use and applied to sources as they start.
 */
#include "ui/sound2d.h"

#include "core/archive.h"
#include "engine/audio/audio_listener.h"
#include "engine/audio/audio_source.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/node.h"
#include "engine/core/process_reset.h"
#include "engine/resources/audio_clip.h"
#include "engine/resources/resources.h"
#include "engine/tween/audio_tweens.h"
#include "engine/tween/tweens.h"

namespace {
// The player, its sources and the saved mutes live for the process; their first use adds the reset.
void ArmReset() {
    static engine::ProcessResetOnce once;
    once.Arm([] { Sound2D::ResetForTests(); });
}
}  // namespace

void Sound2D::Awake() {
    ArmReset();
    if (_instance && _instance.get() != this)
        LOG_WARN("sound") << "a second audio player on '" << name() << "' takes over from the first";
    _instance = this;
    // On the application object, so the listener lives across every scene.
    node()->AddComponent<engine::AudioListener>();
}

void Sound2D::OnDestroy() {
    // A player that a second one has replaced must not wipe the state its successor now uses.
    if (!_instance.Is(this)) return;
    // The sources die with this node. Ids keep counting, so a key's stale id never names a later effect.
    _instance.reset();
    sAudioEffectSources.clear();
    sAudioEffectSourceBuffer.clear();
    sAudioBackgroundSource.reset();
    // Left set, this would make PlayBackground take the same clip for still playing and return
    // without starting it on the next player.
    sLastClipResName.clear();
    sIsSoundEffectMuteRead = false;
    sIsBackgroundMuteRead = false;
}

void Sound2D::Update() {
    if (sAudioEffectSources.empty()) return;
    mForget.clear();
    // Ids are collected first and erased afterwards, because erasing inside this loop would
    // invalidate its iterator. The source itself stays in the pool.
    for (const auto& [id, source] : sAudioEffectSources)
        if (!source || !source->isPlaying()) mForget.push_back(id);
    for (int id : mForget)
        sAudioEffectSources.erase(id);
}

Sound2D* Sound2D::Player(const char* what) {
    ArmReset();
    Sound2D* player = _instance.get();
    if (!player || player->isBeingDestroyed()) {
        LOG_ERROR("sound") << "no audio player (Sound2D) on the application object; " << what
                           << " not played";
        return nullptr;
    }
    return player;
}

engine::AudioSource* Sound2D::FreeEffectSource() {
    // Entries whose source was destroyed with an earlier player read as null and are passed over.
    for (const auto& source : sAudioEffectSourceBuffer)
        // Waiting out a delayed start counts as playing, so a delayed effect keeps its source.
        if (source && !source->isPlaying()) return source.get();
    auto* source = node()->AddComponent<engine::AudioSource>();
    source->playOnAwake = false;
    sAudioEffectSourceBuffer.emplace_back(source);
    return source;
}

int Sound2D::PlayEffect(const std::string& clipResName, bool isLoop, float delay, float volume) {
    Sound2D* player = Player("effect");
    if (!player) return 0;
    // Taken only once a player is found, so a refused call uses up no id and 0 can mean that
    // nothing was played.
    const int id = ++sAutomaticId;
    engine::AudioSource* source = player->FreeEffectSource();
    sAudioEffectSources[id] = source;
    // A pooled source still carries the clip, loop flag and volume of its last effect, so each is
    // written again before it starts.
    source->SetClip(LoadAudioClip(clipResName));
    source->loop = isLoop;
    source->SetMute(IsSoundEffectMute());
    source->SetVolume(volume);
    source->playOnAwake = false;
    if (delay > 0.f)
        source->PlayDelayed(delay);
    else
        source->Play();
    return id;
}

// An id that is unknown, 0 or already forgotten does nothing. A stopped source stays in the pool
// for the next effect.
void Sound2D::StopEffect(int id) {
    auto it = sAudioEffectSources.find(id);
    if (it == sAudioEffectSources.end()) return;
    if (it->second) it->second->Stop();
    sAudioEffectSources.erase(it);
}

engine::AudioSource* Sound2D::QueryEffect(int id) {
    auto it = sAudioEffectSources.find(id);
    return it == sAudioEffectSources.end() ? nullptr : it->second.get();
}

void Sound2D::PlayBackground(const std::string& clipResName, float volume, float fadeInDuration,
                             float lastFadeoutDuration) {
    // The volume and fade arguments are ignored here: the running music keeps its level.
    if (clipResName == sLastClipResName) return;
    Sound2D* player = Player("music");
    if (!player) return;
    StopBackground(lastFadeoutDuration);
    // Must follow StopBackground, which clears the name.
    sLastClipResName = clipResName;
    auto* source = player->node()->AddComponent<engine::AudioSource>();
    source->playOnAwake = false;
    sAudioBackgroundSource = source;
    source->SetClip(LoadAudioClip(clipResName));
    source->loop = true;
    source->SetMute(IsBackgroundMute());
    // Starts silent so that the fade has 0 to rise from; without a fade the volume is set directly
    // below.
    source->SetVolume(0.f);
    if (fadeInDuration > 0.f)
        engine::tween::Fade(source, volume, fadeInDuration).SetUnscaled();
    else
        source->SetVolume(volume);
    source->Play();
}

// Fades the music out and destroys its source afterwards, or destroys it at once when the fade is
// 0.01 s or shorter or no player is there to run the coroutine.
void Sound2D::StopBackground(float fadeoutDuration) {
    engine::AudioSource* source = sAudioBackgroundSource.get();
    if (source && !source->isBeingDestroyed()) {
        engine::Engine& engine = source->engine();
        Sound2D* player = _instance.get();
        if (fadeoutDuration > 0.01f && player) {
            // A fade-in may still be running on this source and would push the volume up against
            // the fade-out.
            engine::Tweens::Of(engine).Kill(engine::TweenId(static_cast<const void*>(source)));
            engine::tween::Fade(source, 0.f, fadeoutDuration).SetUnscaled();
            // On unscaled time like the fade: a frozen game must not keep the old music alive silently.
            if (!player->StartCoroutine(player->Retire(source, fadeoutDuration)).valid())
                engine.Destroy(source);
        } else {
            engine.Destroy(source);
        }
    }
    // Forgotten at once, even while the old source still fades, so PlayBackground can put the next
    // one in its place. Retire holds its own reference.
    sAudioBackgroundSource.reset();
    sLastClipResName.clear();
}

// Waits as long as the fade takes. The source is held weakly because it can be destroyed during
// the wait, hence the test afterwards.
engine::Coroutine Sound2D::Retire(engine::Weak<engine::AudioSource> source, float seconds) {
    co_await engine::WaitForSecondsRealtime(seconds);
    if (source) engine().Destroy(source.get());
}

// The loadAudioClip hook comes first and, when set, needs neither an engine nor resources. Callers
// must accept a null clip.
std::shared_ptr<engine::AudioClip> Sound2D::LoadAudioClip(const std::string& clipResName) {
    ArmReset();
    if (loadAudioClip) return loadAudioClip(clipResName);
    engine::Engine* current = engine::Engine::Current();
    engine::Resources* resources = current ? engine::Resources::Of(*current) : nullptr;
    if (!resources) {
        LOG_ERROR("sound") << "no packaged resources attached, clip '" << clipResName << "' stays silent";
        return nullptr;
    }
    // A missing clip is logged by the store; its source stays silent.
    return resources->Load<engine::AudioClip>(clipResName);
}

bool Sound2D::IsSoundEffectMute() {
    ArmReset();
    if (!sIsSoundEffectMuteRead) {
        // False, meaning audible, when nothing has been saved yet.
        sIsSoundEffectMute = Archive::GetBool(kSoundEffectMuteKey, false);
        sIsSoundEffectMuteRead = true;
    }
    return sIsSoundEffectMute;
}

void Sound2D::SetIsSoundEffectMute(bool mute) {
    ArmReset();
    Archive::SetBool(kSoundEffectMuteKey, mute);
    Archive::Save();
    sIsSoundEffectMute = mute;
    sIsSoundEffectMuteRead = true;
    // Covers idle sources as well as playing ones; sources made later take the flag in PlayEffect.
    for (const auto& source : sAudioEffectSourceBuffer)
        if (source) source->SetMute(mute);
}

bool Sound2D::IsBackgroundMute() {
    ArmReset();
    if (!sIsBackgroundMuteRead) {
        sIsBackgroundMute = Archive::GetBool(kBackgroundMuteKey, false);
        sIsBackgroundMuteRead = true;
    }
    return sIsBackgroundMute;
}

void Sound2D::SetIsBackgroundMute(bool mute) {
    ArmReset();
    Archive::SetBool(kBackgroundMuteKey, mute);
    Archive::Save();
    sIsBackgroundMute = mute;
    sIsBackgroundMuteRead = true;
    // With no music playing the flag is only stored, and PlayBackground applies it to the next
    // piece.
    if (engine::AudioSource* source = sAudioBackgroundSource.get()) source->SetMute(mute);
}

// Drops the shared references but destroys no player or source. Ids restart at 1, so the keys in
// SampleSound2D have to be cleared as well, or a key still holding id 3 would name a new effect.
void Sound2D::ResetForTests() {
    _instance.reset();
    sIsSoundEffectMuteRead = sIsSoundEffectMute = false;
    sIsBackgroundMuteRead = sIsBackgroundMute = false;
    sAudioBackgroundSource.reset();
    sLastClipResName.clear();
    sAudioEffectSources.clear();
    sAudioEffectSourceBuffer.clear();
    sAutomaticId = 0;
    loadAudioClip = nullptr;
}
