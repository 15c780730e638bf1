/*
 * Runs a sound as a small state machine on its own clock: Play and Stop set the state, and
 * Advance, called by AudioSystem, counts down the delay, moves the position and ends or wraps the
 * clip. The backend voice only follows; its position is never read back. A source holds at most
 * one voice, so StopVoice comes before StartVoice wherever one may be running.
 */
#include "engine/audio/audio_source.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/audio_system.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/node.h"
#include "engine/resources/audio_clip.h"

namespace engine {

AudioSource::~AudioSource() {
    StopVoice();
}

AudioSystem* AudioSource::system() const {
    return node() ? engine().GetSubsystem<AudioSystem>() : nullptr;
}

void AudioSource::SetClip(std::shared_ptr<AudioClip> clip) {
    // Setting the same clip again leaves it playing; only a real change stops the source.
    if (clip == clip_) return;
    Stop();
    clip_ = std::move(clip);
}

void AudioSource::SetVolume(float volume) {
    // std::clamp lets NaN through, so anything not finite becomes silence.
    volume_ = std::isfinite(volume) ? std::clamp(volume, 0.f, 1.f) : 0.f;
    PushGain();
}

void AudioSource::SetMute(bool mute) {
    mute_ = mute;
    PushGain();
}

void AudioSource::Play() {
    PlayDelayed(0.f);
}

void AudioSource::PlayDelayed(float delay) {
    if (!isActiveAndEnabled()) {
        LOG_WARN("audio") << "AudioSource on '" << name() << "' is disabled or inactive; not played";
        return;
    }
    if (!clip_) {
        LOG_WARN("audio") << "AudioSource on '" << name() << "' has no clip; nothing plays";
        return;
    }
    StopVoice();
    AudioSystem& audio = AudioSystem::Of(engine());
    audio.AddSource(this);
    position_ = 0;
    // Advance skips this frame, so a clip started now begins at its start and not one frame in.
    startFrame_ = engine().time().frameCount();
    if (delay > 0.f && std::isfinite(delay)) {
        state_ = State::Waiting;
        wait_ = delay;
        return;
    }
    state_ = State::Playing;
    StartVoice(audio);
}

void AudioSource::Stop() {
    StopVoice();
    state_ = State::Stopped;
    position_ = 0;
    wait_ = 0;
}

void AudioSource::SetTime(float seconds) {
    double length = clip_ ? clip_->length() : 0.0;
    position_ = std::isfinite(seconds) ? std::clamp<double>(seconds, 0.0, length) : 0.0;
    // While waiting or stopped only the position is stored. A voice cannot be moved, so a playing
    // source gets a new one from the new position.
    if (state_ != State::Playing) return;
    StopVoice();
    if (AudioSystem* audio = system()) StartVoice(*audio);
}

void AudioSource::OnEnable() {
    AudioSystem::Of(engine()).AddSource(this);
    if (playOnAwake && clip_) Play();
}

void AudioSource::OnDisable() {
    Stop();
    if (AudioSystem* audio = system()) audio->RemoveSource(this);
}

void AudioSource::StartVoice(AudioSystem& audio) {
    audio.WarnIfUnheard();
    voiceGain_ = audio.GainOf(*this);
    voiceLoops_ = loop;
    voice_ = audio.backend().Start(*clip_, position_, loop, voiceGain_);
}

void AudioSource::StopVoice() {
    if (voice_ == 0) return;
    if (AudioSystem* audio = system()) audio->backend().Stop(voice_);
    // Cleared even when the system is gone, so a stale handle is never used again.
    voice_ = 0;
}

void AudioSource::PushGain() {
    if (voice_ == 0) return;
    AudioSystem* audio = system();
    if (!audio) return;
    float gain = audio->GainOf(*this);
    if (gain == voiceGain_) return;
    voiceGain_ = gain;
    audio->backend().SetGain(voice_, gain);
}

void AudioSource::Advance(AudioSystem& audio, double seconds) {
    if (state_ == State::Stopped || startFrame_ == engine().time().frameCount()) return;
    if (state_ == State::Waiting) {
        wait_ -= seconds;
        if (wait_ > 0) return;
        state_ = State::Playing;
        // The overshoot goes into the clip: 0.25 s left and a 0.3 s frame start it 0.05 s in. It
        // is added because SetTime may have set a position during the wait.
        position_ += -wait_;
        wait_ = 0;
        StartVoice(audio);
    } else {
        position_ += seconds;
    }
    const double length = clip_ ? clip_->length() : 0.0;
    if (position_ < length) return;
    // A missing or empty clip has length 0 and falls through to Stop, which also keeps fmod from
    // dividing by zero.
    if (loop && length > 0) {
        // Keeps the remainder, so the loop does not drift: 2.1 s into a 2 s clip becomes 0.1 s.
        position_ = std::fmod(position_, length);
        // A voice started to play once (loop was switched on since) would fall silent now.
        if (!voiceLoops_) {
            StopVoice();
            StartVoice(audio);
        }
        return;
    }
    Stop();
}

}  // namespace engine
