#pragma once
// Sound through SDL2_mixer: one mixer channel per voice, summed under unity and brought back up by the
// limiter after the mix (MixLimiter), clips decoded once per file and kept until the backend goes. Opened in
// windowed runs only; tests may open it on SDL's "dummy" audio driver.
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/audio/audio_backend.h"

struct Mix_Chunk;

namespace engine {

class MixLimiter;

class MixerAudioBackend : public AudioBackend {
public:
    // driver: an SDL audio driver name, or none for the system's default device.
    explicit MixerAudioBackend(const char* driver = nullptr);
    ~MixerAudioBackend() override;
    MixerAudioBackend(const MixerAudioBackend&) = delete;
    MixerAudioBackend& operator=(const MixerAudioBackend&) = delete;

    // False when the device did not open (logged); every call is then a no-op.
    bool isOpen() const { return open_; }
    const char* name() const override { return "SDL2_mixer"; }
    int Start(const AudioClip& clip, double position, bool loop, float gain) override;
    void SetGain(int voice, float gain) override;
    void Stop(int voice) override;
    bool NativeFormat(int& frequency, int& channels) const override;
    void Forget(const AudioClip& clip) override;
    void Update() override;

    // The mixer's volume (0..128) for a voice's gain: under unity by the headroom the limiter after
    // the mix gives back.
    static int ChannelVolume(float gain);

    // Voices the mixer still plays.
    size_t voiceCount() const { return voices_.size(); }
    bool IsSounding(int voice) const;
    // The clip plays from its own samples, not from a converted copy.
    bool PlaysInPlace(const AudioClip& clip) const;

private:
    struct Voice {
        int channel = -1;
        Mix_Chunk* chunk = nullptr;
        // A start past 0 plays this tail of the chunk first; a looping voice then loops the whole chunk.
        Mix_Chunk* tail = nullptr;
        bool loop = false;
        float gain = 1.f;
    };

    Mix_Chunk* ChunkOf(const AudioClip& clip);
    int PlayOn(Mix_Chunk* chunk, int loops, float gain);
    void Release(int id, Voice& v);

    std::unique_ptr<MixLimiter> limiter_;  // the mix's last stage, on the device's thread
    bool open_ = false;
    int frameBytes_ = 4, frequency_ = 0, channels_ = 0;
    bool nativeSamples_ = false;  // the device takes 16-bit samples of this machine's byte order
    std::unordered_map<std::string, Mix_Chunk*> chunks_;  // none for files that did not decode
    // The samples that chunks of clips in the device's format point into, kept while they play.
    std::unordered_map<std::string, std::shared_ptr<const std::vector<int16_t>>> inPlace_;
    std::unordered_map<int, Voice> voices_;
    std::vector<int> channelVoice_;  // which voice each channel plays now
    int lastVoice_ = 0;
};

}  // namespace engine
