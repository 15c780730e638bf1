#pragma once
// Packaged assets by path for the world and UI code: a facade over a proxy of the engine's resources.
// Its node "__ResourcesManager__" is made at the first use and kept across scene loads; background
// loads run on it. Layouts (ZPUtils) and sound clips (Sound2D) do not come through here.
#include <functional>
#include <memory>
#include <string_view>

#include "core/i_resources_proxy.h"
#include "core/resources_record_manager.h"
#include "engine/core/component.h"
#include "engine/core/object.h"

class ResourcesManager : public engine::Component {
public:
    static constexpr const char* kNodeName = "__ResourcesManager__";

    static inline engine::Weak<ResourcesManager> sInstance;
    static inline std::unique_ptr<IResourcesProxy> sProxy;

    // The manager of the current engine, made with its node when there is none yet; none without an engine.
    static ResourcesManager* Instance();
    // The resource record, read once.
    static ResourcesRecordManager& Record() { return ResourcesRecordManager::Instance(); }

    // The asset at path of kind T, or none (also when the path holds another kind).
    template <class T>
    static std::shared_ptr<T> Load(std::string_view path) {
        IResourcesProxy* proxy = Proxy();
        return proxy ? std::dynamic_pointer_cast<T>(proxy->Load(path, T::kAssetKind)) : nullptr;
    }
    // The asset at path of whatever kind is there.
    static std::shared_ptr<engine::Asset> Load(std::string_view path);
    // Calls back once, on a later frame, with the asset of kind T or none.
    template <class T>
    static void LoadAsync(std::string_view path, std::function<void(std::shared_ptr<T>)> callback) {
        IResourcesProxy* proxy = Proxy();
        if (!proxy || !callback) return;
        proxy->LoadAsync(path, T::kAssetKind,
                         [callback = std::move(callback)](std::shared_ptr<engine::Asset> a) {
                             callback(std::dynamic_pointer_cast<T>(std::move(a)));
                         });
    }
    static void UnloadAsset(const std::shared_ptr<engine::Asset>& asset);

    // Forgets the manager and its proxy (a test's engine is gone) and the record.
    static void ResetForTests();

private:
    static IResourcesProxy* Proxy();
};
