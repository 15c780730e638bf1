/*
 * Records each started voice in a map under a fresh id, where later gain changes, stops and
 * lookups find it.
 */
#include "engine/audio/null_audio_backend.h"

#include "engine/resources/audio_clip.h"

namespace engine {

int NullAudioBackend::Start(const AudioClip& clip, double position, bool loop, float gain) {
    // Ids count up from 1 and are not reused after Stop, so the last one doubles as startCount().
    voices_[++lastVoice_] = Voice{clip.file(), position, loop, gain};
    return lastVoice_;
}

void NullAudioBackend::SetGain(int voice, float gain) {
    if (auto it = voices_.find(voice); it != voices_.end()) it->second.gain = gain;
}

void NullAudioBackend::Stop(int voice) {
    voices_.erase(voice);
}

const NullAudioBackend::Voice* NullAudioBackend::voice(int id) const {
    auto it = voices_.find(id);
    return it == voices_.end() ? nullptr : &it->second;
}

}  // namespace engine
