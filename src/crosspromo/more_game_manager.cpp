#include "crosspromo/more_game_manager.h"

#include "crosspromo/file_res.h"
#include "crosspromo/more_game_group.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/node.h"
#include "engine/services/key_value_store.h"
#include "engine/services/service_settings.h"

MoreGameManager* MoreGameManager::Instance() {
    engine::Engine* current = engine::Engine::Current();
    if (!current) {
        LOG_ERROR("moregame") << "no engine to host the cross-promotion manager";
        return nullptr;
    }
    if (sInstance && &sInstance->engine() == current && !sInstance->isBeingDestroyed())
        return sInstance.get();
    engine::Node* node = current->CreateNode(kNodeName);
    current->DontDestroyOnLoad(node);
    return node->AddComponent<MoreGameManager>();
}

void MoreGameManager::Awake() {
    sInstance = this;
    const engine::ServiceSettings* settings = engine::ServiceSettings::Of(engine());
    const std::string base = settings ? settings->crossPromoApi : std::string();
    api__AdList = base.empty() ? std::string() : base + kAdListPath;
    MoreGameGroup::onUpdateBuffer.Subscribe([this] { UpdateBuffer(); }, this);
}

void MoreGameManager::OnDestroy() {
    MoreGameGroup::onUpdateBuffer.UnsubscribeOwner(this);
    if (sInstance.Is(this)) sInstance.reset();
}

void MoreGameManager::Setup(const std::string&, std::shared_ptr<engine::Texture>,
                            std::function<void(const std::string&)>, std::function<void(const std::string&)>,
                            std::function<void(bool)>) {
    LOG_INFO("moregame") << "cross-promotion is not built yet: Setup does nothing";
}

void MoreGameManager::ShowSplash(const std::function<void()>& closeCallback) {
    LOG_INFO("moregame") << "cross-promotion is not built yet: no splash";
    if (closeCallback) closeCallback();
}

MoreGameViewNative* MoreGameManager::ShowNativeWithSite(const std::string& site, const std::string&,
                                                        engine::Node*) {
    LOG_INFO("moregame") << "cross-promotion is not built yet: no card for site '" << site << "'";
    return nullptr;
}

MoreGameGroup* MoreGameManager::GetGroup(const std::string& site) const {
    for (const auto& [name, group] : mAdGroups)
        if (name == site) return group.get();
    return nullptr;
}

MoreGameGroup* MoreGameManager::AddGroup(const std::string& site) {
    for (const auto& entry : mAdGroups)
        if (entry.first == site) return nullptr;
    MoreGameGroup* group = node()->AddComponent<MoreGameGroup>();
    mAdGroups.emplace_back(site, group);
    return group;
}

std::filesystem::path MoreGameManager::MediaFolder() const {
    const engine::ServiceSettings* settings = engine::ServiceSettings::Of(engine());
    if (!settings || settings->dataDir.empty()) return {};
    return FileRes::Folder(settings->dataDir);
}

void MoreGameManager::LoadBuffer() {
    engine::KeyValueStore* store = engine::KeyValueStore::Of(engine());
    if (!store) {
        LOG_ERROR("moregame") << "no key-value store: no ads restored";
        return;
    }
    const std::string text = store->GetString(mBufferLocalPrefsKey, "");
    if (text.empty()) return;
    const MoreGameJson cached = MoreGameJson::parse(text, nullptr, false);
    if (cached.is_discarded() || !cached.is_object()) {
        LOG_ERROR("moregame") << "the cached ads under " << mBufferLocalPrefsKey
                              << " are not a JSON object: none restored";
        return;
    }
    // Groups that complete here rewrite the cache while the loop runs; the loop reads its own copy.
    for (const auto& [site, record] : cached.items()) {
        if (MoreGameGroup* group = AddGroup(site)) group->Init(site, record);
    }
}

void MoreGameManager::UpdateBuffer() {
    engine::KeyValueStore* store = engine::KeyValueStore::Of(engine());
    if (!store) {
        LOG_ERROR("moregame") << "no key-value store: the ready ads are not cached";
        return;
    }
    MoreGameJson cached = MoreGameJson::object();
    for (const auto& [site, group] : mAdGroups)
        if (group && group->state() == MoreGameState::Completed) cached[site] = group->data;
    store->SetString(mBufferLocalPrefsKey, MoreGameJsonText(cached));
    store->Save();
}

void MoreGameManager::ResetForTests() {
    sInstance.reset();
    api__AdList.clear();
    MoreGameGroup::ResetForTests();
}
