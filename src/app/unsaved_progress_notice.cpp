/*
 * Ties two events, the scene manager's sceneLoaded and the store's savesStopped, to one toast.
 * Awake subscribes with this object as owner and OnDestroy unsubscribes by that same owner, so the
 * handlers, which hold a plain this, go with it.
 */
#include "app/unsaved_progress_notice.h"

#include "app/game_application.h"
#include "data/state/game_manager.h"
#include "engine/core/engine.h"
#include "engine/core/scene.h"
#include "engine/services/key_value_store.h"
#include "ui/tips.h"

void UnsavedProgressNotice::Awake() {
    engine::KeyValueStore* store = engine::KeyValueStore::Of(engine());
    // Without a store neither event is subscribed, so no toast appears.
    if (!store) return;
    engine().scenes().sceneLoaded.Subscribe(
        [this, store](engine::Scene* scene, engine::LoadSceneMode) {
            if (scene && scene->name() == GameApplication::StartupScene && store->savesFail()) Show();
        },
        this);
    store->savesStopped.Subscribe([this] { Show(); }, this);
}

void UnsavedProgressNotice::OnDestroy() {
    engine().scenes().sceneLoaded.UnsubscribeOwner(this);
    if (engine::KeyValueStore* store = engine::KeyValueStore::Of(engine()))
        store->savesStopped.UnsubscribeOwner(this);
}

void UnsavedProgressNotice::Show() {
    Tips::Show(GameManager::GetText(kTextKey), 500, 32, 2);
}
