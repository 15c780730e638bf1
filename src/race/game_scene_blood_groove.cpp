#include "race/game_scene_blood_groove.h"

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/node.h"

GameSceneBloodGroove* GameSceneBloodGroove::Create(engine::Node* parent) {
    if (!parent) {
        LOG_ERROR("race") << "GameSceneBloodGroove: no parent node";
        return nullptr;
    }
    engine::Node* node = parent->engine().CreateNode(kNodeName);
    node->SetParent(parent, false);
    return node->AddComponent<GameSceneBloodGroove>();
}
