#include "app/game_application.h"

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/node.h"

GameApplication* GameApplication::Instance() {
    if (_instance) return _instance;
    engine::Engine* running = engine::Engine::Current();
    if (!running) {
        LOG_ERROR("app") << "GameApplication::Instance: no engine is running";
        return nullptr;
    }
    running->CreateNode()->AddComponent<GameApplication>();
    return _instance;
}

void GameApplication::Awake() {
    _instance = this;
    ZPApplicationImp::Awake();
}

void GameApplication::OnDestroy() {
    // Never hand out an object that is gone.
    if (_instance == this) _instance = nullptr;
    ZPApplicationImp::OnDestroy();
}
