#pragma once
// The proxy over the engine's Resources; background loads run as coroutines of the manager's node.
#include <memory>
#include <string>

#include "core/i_resources_proxy.h"
#include "engine/core/coroutine.h"
#include "engine/core/object.h"

namespace engine {
class Resources;
}
class ResourcesManager;

class ResourcesProxy : public IResourcesProxy {
public:
    explicit ResourcesProxy(ResourcesManager* manager);

    std::shared_ptr<engine::Asset> Load(std::string_view path,
                                        std::optional<engine::AssetKind> kind) override;
    void LoadAsync(std::string_view path, engine::AssetKind kind, Callback callback) override;
    void UnloadAsset(const std::shared_ptr<engine::Asset>& asset) override;

    // The host of background loads.
    engine::Weak<ResourcesManager> mManager;

private:
    engine::Resources* resources(std::string_view path) const;
    static engine::Coroutine LoadRoutine(engine::Resources* resources, engine::AssetKind kind,
                                         std::string path, Callback callback);
};
