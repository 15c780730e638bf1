#pragma once
// Where the sound goes. The audio system keeps every source's clock itself, on the engine's unscaled
// time, and only tells the backend to start, re-gain and stop voices; so a source reads back the same
// state whichever backend plays it. A voice is the backend's handle for one playing clip; 0 is none.
namespace engine {

class AudioClip;

class AudioBackend {
public:
    virtual ~AudioBackend() = default;
    virtual const char* name() const = 0;
    // Plays the clip from `position` seconds, looping or once; 0 when it cannot (logged by the backend).
    virtual int Start(const AudioClip& clip, double position, bool loop, float gain) = 0;
    // Gain in 0..1. Unknown voices are ignored.
    virtual void SetGain(int voice, float gain) = 0;
    virtual void Stop(int voice) = 0;
    // The rate and channels in which 16-bit samples in memory play as they are, with no conversion;
    // false when the backend takes any.
    virtual bool NativeFormat(int& /*frequency*/, int& /*channels*/) const { return false; }
    // The clip is gone for good (a video's decoded track): its voices stop and what was made for it is freed.
    virtual void Forget(const AudioClip&) {}
    // Once a frame, after the sources have moved on.
    virtual void Update() {}
};

}  // namespace engine
