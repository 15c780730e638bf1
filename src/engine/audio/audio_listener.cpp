#include "engine/audio/audio_listener.h"

#include "engine/audio/audio_system.h"
#include "engine/core/engine.h"

namespace engine {

void AudioListener::OnEnable() {
    AudioSystem::Of(engine()).AddListener(this);
}

void AudioListener::OnDisable() {
    // At shutdown the system may already be gone.
    if (auto* audio = engine().GetSubsystem<AudioSystem>()) audio->RemoveListener(this);
}

}  // namespace engine
