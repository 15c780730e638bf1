/*
 * Makes the manager and its proxy as a pair for the current engine and sends loads and unloads
 * through them. Each request asks Instance again, so after a change of engine the next call builds
 * a new node and a new pair.
 */
#include "core/resources_manager.h"

#include "core/resources_proxy.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/node.h"
#include "engine/core/process_reset.h"

ResourcesManager* ResourcesManager::Instance() {
    engine::Engine* current = engine::Engine::Current();
    if (!current) {
        LOG_ERROR("resources") << "no engine to host the resources manager";
        return nullptr;
    }
    if (sInstance && &sInstance->engine() == current && !sInstance->isBeingDestroyed())
        return sInstance.get();
    static engine::ProcessResetOnce once;
    once.Arm([] { ResetForTests(); });
    engine::Node* node = current->CreateNode(kNodeName);
    current->DontDestroyOnLoad(node);
    sInstance = node->AddComponent<ResourcesManager>();
    // The proxy is replaced with the manager because the earlier one holds the earlier manager as
    // its host.
    sProxy = std::make_unique<ResourcesProxy>(sInstance.get());
    return sInstance.get();
}

IResourcesProxy* ResourcesManager::Proxy() {
    // Instance runs first since it may replace sProxy; the pointer is meant for immediate use, not
    // for keeping.
    return Instance() ? sProxy.get() : nullptr;
}

std::shared_ptr<engine::Asset> ResourcesManager::Load(std::string_view path) {
    IResourcesProxy* proxy = Proxy();
    return proxy ? proxy->Load(path, std::nullopt) : nullptr;
}

void ResourcesManager::UnloadAsset(const std::shared_ptr<engine::Asset>& asset) {
    if (IResourcesProxy* proxy = Proxy()) proxy->UnloadAsset(asset);
}

void ResourcesManager::ResetForTests() {
    sInstance.reset();
    sProxy.reset();
    ResourcesRecordManager::ResetForTests();
}
