#pragma once
// The backend of headless runs: it plays nothing and remembers what it was asked, so tests can read
// which voices sound and at what gain. Its voices never end by themselves; the sources' clocks stop them.
#include <map>
#include <string>

#include "engine/audio/audio_backend.h"

namespace engine {

class NullAudioBackend : public AudioBackend {
public:
    struct Voice {
        std::string file;
        double position = 0;
        bool loop = false;
        float gain = 0;
    };

    const char* name() const override { return "null"; }
    int Start(const AudioClip& clip, double position, bool loop, float gain) override;
    void SetGain(int voice, float gain) override;
    void Stop(int voice) override;

    // None for voices never started or already stopped.
    const Voice* voice(int id) const;
    size_t voiceCount() const { return voices_.size(); }
    int startCount() const { return lastVoice_; }

private:
    std::map<int, Voice> voices_;
    int lastVoice_ = 0;
};

}  // namespace engine
