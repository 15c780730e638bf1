#pragma once
// The bar at the top of the race: the level's place before the race, the progress or the boss's HP
// during it. For now only its place in the scene: a node under the top layer that knows its level
// type and mode; what it shows comes with the bar's own layout.
#include "data/tables/table_enums.h"
#include "engine/core/component.h"
#include "race/game_scene.h"

class Boss;
class GameWorldMap;
class Motorcycle;
class MotorcycleHost;

class GameSceneLevelInfo : public engine::Component {
public:
    static constexpr const char* kNodeName = "GameSceneLevelInfo";

    static GameSceneLevelInfo* Create(engine::Node* parent, LevelType levelType, GameScene::SceneMode mode);

    void Show() {}
    void Hide() {}
    void Play() {}
    // The damage number and the rival info box of a hit rival.
    void ShowAttackAI(Motorcycle* victim) { (void)victim; }

    GameWorldMap* gameWorldMap = nullptr;
    MotorcycleHost* host = nullptr;
    Boss* boss = nullptr;
    LevelType mLevelType = LevelType::None;
    GameScene::SceneMode mSceneMode = GameScene::SceneMode::normal;
};
