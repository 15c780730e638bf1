#pragma once
// The engine's sound: the backend, the one listener with its global volume, and the clock of every
// enabled source. Sources move on in the input phase by the frame's unscaled time, so sound goes on
// through slow motion and pause, and a clip stops when its length has played, with either backend.
#include <memory>
#include <vector>

#include "engine/audio/audio_backend.h"
#include "engine/core/engine.h"

namespace engine {

class AudioListener;
class AudioSource;

class AudioSystem : public Subsystem {
public:
    // Without a backend: the null one.
    explicit AudioSystem(Engine& engine, std::unique_ptr<AudioBackend> backend = nullptr);
    ~AudioSystem() override;

    // The engine's audio, added with the null backend on first use.
    static AudioSystem& Of(Engine& engine);
    // SDL2_mixer in a windowed run, falling back to the null backend (logged) when no device opens;
    // the null backend otherwise.
    static std::unique_ptr<AudioBackend> MakeBackend(bool windowed);

    AudioBackend& backend() const { return *backend_; }

    // The listener's global volume, 0..1, over every source.
    float listenerVolume() const { return listenerVolume_; }
    void SetListenerVolume(float volume);
    // The enabled listener that hears the sources; none means silence.
    AudioListener* listener() const;

    // What a source's voice plays at: listener volume x source volume, 0 when muted or unheard.
    float GainOf(const AudioSource& source) const;

    // Sources and listeners announce themselves while enabled.
    void AddSource(AudioSource* source);
    void RemoveSource(AudioSource* source);
    void AddListener(AudioListener* listener);
    void RemoveListener(AudioListener* listener);
    size_t sourceCount() const { return sources_.size(); }

    // Moves every source on by `seconds`; the input phase calls it with the unscaled frame time.
    void Advance(double seconds);

private:
    friend class AudioSource;
    void RefreshGains();
    // One line when a source starts while nobody listens.
    void WarnIfUnheard();

    Engine& engine_;
    std::unique_ptr<AudioBackend> backend_;
    std::vector<AudioSource*> sources_;
    std::vector<AudioListener*> listeners_;
    float listenerVolume_ = 1.f;
    bool warnedNoListener_ = false;
    EventToken token_ = 0;
};

}  // namespace engine
