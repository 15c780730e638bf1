/*
 * Turns requests by path and kind into calls on the engine's Resources, looked up anew for each
 * request through the weakly held manager. A direct load returns its asset at once; a background
 * load runs as a coroutine on the manager and answers through the callback. When the manager lives
 * but no store is attached, that coroutine still answers, with none.
 */
#include "core/resources_proxy.h"

#include "core/resources_manager.h"
#include "engine/core/log.h"
#include "engine/resources/resources.h"

namespace {

// The order is the priority of a load without a kind: where a text and a texture share a path, the
// text is returned. A kind left out of this list would not be found by such a load.
constexpr engine::AssetKind kAllKinds[] = {
    engine::AssetKind::Text,        engine::AssetKind::Json,
    engine::AssetKind::Prefab,      engine::AssetKind::Scene,
    engine::AssetKind::Texture,     engine::AssetKind::Sprite,
    engine::AssetKind::SpriteAtlas, engine::AssetKind::Material,
    engine::AssetKind::AudioClip,   engine::AssetKind::AnimatorController,
    engine::AssetKind::Model};

}  // namespace

ResourcesProxy::ResourcesProxy(ResourcesManager* manager) : mManager(manager) {}

engine::Resources* ResourcesProxy::resources(std::string_view path) const {
    engine::Resources* resources = mManager ? engine::Resources::Of(mManager->engine()) : nullptr;
    if (!resources) LOG_ERROR("resources") << "no packaged resources attached, cannot load '" << path << "'";
    return resources;
}

std::shared_ptr<engine::Asset> ResourcesProxy::Load(std::string_view path,
                                                    std::optional<engine::AssetKind> kind) {
    engine::Resources* store = resources(path);
    if (!store) return nullptr;
    if (kind) return store->LoadAsset(*kind, path);
    // Any kind: the first whose file exists, so the kinds that are not there log nothing.
    for (engine::AssetKind k : kAllKinds)
        if (store->Resolve(path, k)) return store->LoadAsset(k, path);
    LOG_WARN("resources") << "missing resource '" << path << "' of any kind";
    return nullptr;
}

void ResourcesProxy::LoadAsync(std::string_view path, engine::AssetKind kind, Callback callback) {
    if (!callback) return;
    ResourcesManager* manager = mManager.get();
    if (!manager) {
        LOG_ERROR("resources") << "no resources manager to load '" << path << "' on; never answered";
        return;
    }
    // The path is copied into a string because the caller's view may be gone when the coroutine
    // resumes.
    if (!manager->StartCoroutine(LoadRoutine(resources(path), kind, std::string(path), std::move(callback)))
             .valid())
        LOG_ERROR("resources") << "the resources manager cannot run background loads now; '" << path
                               << "' is never answered";
}

// Static, with the path and the callback held by value, so after a suspension it needs neither the
// proxy nor the caller's data.
engine::Coroutine ResourcesProxy::LoadRoutine(engine::Resources* resources, engine::AssetKind kind,
                                              std::string path, Callback callback) {
    std::shared_ptr<engine::Asset> asset;
    if (resources) {
        engine::ResourceRequestPtr request = resources->LoadAssetAsync(kind, path);
        co_await request;
        asset = request->asset();
    } else {
        // The answer still comes on a later frame, as every background load's does.
        co_await engine::NextFrame();
    }
    // An asset of another kind counts as none: a Sprite request that ends with a Texture calls
    // back with null.
    if (asset && asset->kind() != kind) asset = nullptr;
    callback(std::move(asset));
}

void ResourcesProxy::UnloadAsset(const std::shared_ptr<engine::Asset>& asset) {
    if (!asset) return;
    // The asset's path serves only to name it in the log line when the lookup of the store fails.
    if (engine::Resources* store = resources(asset->path())) store->UnloadAsset(asset);
}
