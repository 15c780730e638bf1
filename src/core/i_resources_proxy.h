#pragma once
// What ResourcesManager forwards to: the packaged-resource store by path and kind.
#include <functional>
#include <memory>
#include <optional>
#include <string_view>

#include "engine/resources/asset.h"

class IResourcesProxy {
public:
    using Callback = std::function<void(std::shared_ptr<engine::Asset>)>;

    virtual ~IResourcesProxy() = default;
    // The asset at path of that kind (any kind for none), or none.
    virtual std::shared_ptr<engine::Asset> Load(std::string_view path,
                                                std::optional<engine::AssetKind> kind) = 0;
    // Calls back once, on a later frame, with the asset of that kind or none.
    virtual void LoadAsync(std::string_view path, engine::AssetKind kind, Callback callback) = 0;
    virtual void UnloadAsset(const std::shared_ptr<engine::Asset>& asset) = 0;
};
