#pragma once
// One sound on a node: a clip played once or looping, at a volume, muted or not, now or after a delay.
// Its clock runs on the engine's unscaled time (AudioSystem), the same with or without a sound device.
// A delayed source counts as playing from the call on, so pools do not hand it out again meanwhile.
#include <cstdint>
#include <memory>

#include "engine/core/component.h"

namespace engine {

class AudioClip;
class AudioSystem;

class AudioSource : public Component {
public:
    ~AudioSource() override;

    const std::shared_ptr<AudioClip>& clip() const { return clip_; }
    // A new clip stops the source.
    void SetClip(std::shared_ptr<AudioClip> clip);
    bool loop = false;
    // Plays when enabled (with a clip).
    bool playOnAwake = true;
    float volume() const { return volume_; }
    // Clamped to 0..1.
    void SetVolume(float volume);
    bool mute() const { return mute_; }
    // Silences without stopping: the clip runs on and is heard again where it is.
    void SetMute(bool mute);

    // From the start, also when already playing.
    void Play();
    // After `delay` seconds of unscaled time; 0 or less plays now.
    void PlayDelayed(float delay);
    void Stop();
    // Playing, or waiting out its delay.
    bool isPlaying() const { return state_ != State::Stopped; }
    // Seconds into the clip; 0 while stopped or waiting.
    float time() const { return static_cast<float>(position_); }
    // Seeks (clamped to the clip); a playing source goes on from there.
    void SetTime(float seconds);

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    friend class AudioSystem;
    enum class State { Stopped, Waiting, Playing };

    void Advance(AudioSystem& audio, double seconds);
    void StartVoice(AudioSystem& audio);
    void StopVoice();
    void PushGain();
    AudioSystem* system() const;

    std::shared_ptr<AudioClip> clip_;
    float volume_ = 1.f;
    bool mute_ = false;
    State state_ = State::Stopped;
    double position_ = 0;
    double wait_ = 0;
    int voice_ = 0;
    bool voiceLoops_ = false;
    float voiceGain_ = -1.f;
    // Sources started in a frame do not move on until the next one, whatever the handler order.
    int64_t startFrame_ = -1;
};

}  // namespace engine
