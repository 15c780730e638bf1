#pragma once
// The platform services the game reaches through the engine: settings, key-value store, secrets,
// HTTP and device facilities, each an engine subsystem (`engine.GetSubsystem<KeyValueStore>()`).
#include "engine/core/engine.h"
#include "engine/services/service_settings.h"

namespace engine {

// Adds them all, with the stores in settings.dataDir (created when missing).
void AddServices(Engine& engine, const ServiceSettings& settings);

}  // namespace engine
