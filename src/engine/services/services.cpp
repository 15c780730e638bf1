#include "engine/services/services.h"

#include "engine/core/log.h"
#include "engine/services/device.h"
#include "engine/services/files.h"
#include "engine/services/http_client.h"
#include "engine/services/key_value_store.h"
#include "engine/services/secret_store.h"

namespace engine {

void AddServices(Engine& engine, const ServiceSettings& settings) {
    // A folder that cannot be made leaves the stores in memory; they say so themselves.
    if (Files::CreateFolder(settings.dataDir)) {
        LOG_INFO("services") << "data folder: " << settings.dataDir.string();
        Files::RemoveStaleTemporaries(settings.dataDir);
    }
    const ServiceSettings& kept = engine.AddSubsystem<ServiceSettings>(settings);
    engine.AddSubsystem<KeyValueStore>(kept.dataDir / KeyValueStore::kFileName);
    engine.AddSubsystem<SecretStore>(kept.dataDir);
    engine.AddSubsystem<HttpClient>(engine);
    engine.AddSubsystem<Device>(engine, kept);
}

}  // namespace engine
