/*
 * Keeps the registered sources and listeners as plain pointers and drives them from one
 * input-phase handler. Each frame the sources advance first, starting and stopping backend voices,
 * and then the backend updates. Changes to the listener volume or the listener list reach running
 * voices through RefreshGains, which has each source recompute its gain with GainOf.
 */
#include "engine/audio/audio_system.h"

#include <algorithm>

#include "engine/audio/audio_listener.h"
#include "engine/audio/audio_source.h"
#include "engine/audio/mixer_audio_backend.h"
#include "engine/audio/null_audio_backend.h"
#include "engine/core/log.h"
#include "engine/core/node.h"

namespace engine {

AudioSystem::AudioSystem(Engine& engine, std::unique_ptr<AudioBackend> backend)
    : engine_(engine), backend_(backend ? std::move(backend) : std::make_unique<NullAudioBackend>()) {
    token_ = engine_.AddPhaseHandler(
        Phase::Input, [this] { Advance(engine_.time().unscaledDeltaTime()); }, PhaseOrder::kAudioStep);
}

AudioSystem::~AudioSystem() {
    // The handler captures this, so it goes first. The voices are stopped here in the body, while
    // backend_ still exists.
    engine_.RemovePhaseHandler(token_);
    for (AudioSource* s : sources_)
        s->StopVoice();
}

// Creates the system when there is none, so code that can run during shutdown, such as
// AudioListener::OnDisable, uses GetSubsystem instead.
AudioSystem& AudioSystem::Of(Engine& engine) {
    if (auto* a = engine.GetSubsystem<AudioSystem>()) return *a;
    return engine.AddSubsystem<AudioSystem>(engine);
}

std::unique_ptr<AudioBackend> AudioSystem::MakeBackend(bool windowed) {
    if (windowed) {
        auto mixer = std::make_unique<MixerAudioBackend>();
        // The mixer has said why; the game goes on without sound.
        if (mixer->isOpen()) return mixer;
    }
    return std::make_unique<NullAudioBackend>();
}

void AudioSystem::SetListenerVolume(float volume) {
    listenerVolume_ = std::clamp(volume, 0.f, 1.f);
    RefreshGains();
}

AudioListener* AudioSystem::listener() const {
    // The earliest registered listener counts; when it is removed the next one takes over.
    return listeners_.empty() ? nullptr : listeners_.front();
}

float AudioSystem::GainOf(const AudioSource& source) const {
    if (source.mute() || listeners_.empty()) return 0.f;
    return listenerVolume_ * source.volume();
}

void AudioSystem::AddSource(AudioSource* source) {
    // PlayDelayed registers a source that OnEnable has usually added already; a second entry would
    // run its clock twice a frame.
    if (std::find(sources_.begin(), sources_.end(), source) == sources_.end()) sources_.push_back(source);
}

void AudioSystem::RemoveSource(AudioSource* source) {
    std::erase(sources_, source);
}

void AudioSystem::AddListener(AudioListener* listener) {
    if (std::find(listeners_.begin(), listeners_.end(), listener) != listeners_.end()) return;
    listeners_.push_back(listener);
    if (listeners_.size() > 1)
        LOG_WARN("audio") << "a second audio listener on '" << listener->name() << "'; the one on '"
                          << listeners_.front()->name() << "' hears";
    // Lets WarnIfUnheard speak again if every listener goes away later.
    warnedNoListener_ = false;
    RefreshGains();
}

void AudioSystem::RemoveListener(AudioListener* listener) {
    std::erase(listeners_, listener);
    RefreshGains();
}

void AudioSystem::WarnIfUnheard() {
    if (!listeners_.empty() || warnedNoListener_) return;
    warnedNoListener_ = true;
    LOG_WARN("audio") << "no audio listener: sources play unheard";
}

void AudioSystem::RefreshGains() {
    for (AudioSource* s : sources_)
        s->PushGain();
}

void AudioSystem::Advance(double seconds) {
    // Walks the list itself, so nothing a source does in its Advance may add or remove sources.
    for (AudioSource* s : sources_)
        s->Advance(*this, seconds);
    backend_->Update();
}

}  // namespace engine
