#include "race/game_scene_level_info.h"

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/node.h"

GameSceneLevelInfo* GameSceneLevelInfo::Create(engine::Node* parent, LevelType levelType,
                                               GameScene::SceneMode mode) {
    if (!parent) {
        LOG_ERROR("race") << "GameSceneLevelInfo: no parent node";
        return nullptr;
    }
    engine::Node* node = parent->engine().CreateNode(kNodeName);
    node->SetParent(parent, false);
    auto* info = node->AddComponent<GameSceneLevelInfo>();
    info->mLevelType = levelType;
    info->mSceneMode = mode;
    return info;
}
