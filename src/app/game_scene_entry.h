#pragma once
// The race scene's way in, for the panels and garages that go back to the race: they include this
// instead of the whole scene. It lives beside the scene switcher, below all its users, and is inline,
// so they need nothing of the race's library.
#include "app/loading_scene.h"
#include "data/state/game_manager.h"
#include "engine/core/log.h"
#include "engine/core/process_reset.h"

class GameSceneEntry {
public:
    enum class SceneMode { normal = 0, challenge = 1, newyear = 2 };

    // Lives for the whole process: the mode the next load of the scene builds.
    static inline SceneMode sceneMode = SceneMode::normal;

    static constexpr const char* kSceneName = "GameScene";

    // Stores the mode and enters the scene. During a running switch nothing changes: the switch
    // would drop the call and the next load must keep the mode it was asked for.
    static void Enter(SceneMode mode) {
        if (LoadingScene::Loading) {
            LOG_WARN("race") << "GameScene::Enter(" << int(mode) << ") during a scene switch: ignored";
            return;
        }
        static engine::ProcessResetOnce once;
        once.Arm([] { sceneMode = SceneMode::normal; });
        sceneMode = mode;
        GameManager::KillTimeScale();
        LoadingScene::GotoScene(kSceneName, "LoadingScene");
    }
};
