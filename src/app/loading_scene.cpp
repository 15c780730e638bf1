/*
 * Runs one scene switch at a time through static state that outlives the scenes. GotoScene claims
 * the switch and adds the loading scene; that scene's component finds the claim in Awake, covers
 * the screen, and its coroutine then loads the target in place of the old scenes. Finish gives the
 * claim back. When the loading scene brings no such component, the completion callback loads the
 * target directly.
 */
#include "app/loading_scene.h"

#include <memory>

#include "core/resources_manager.h"
#include "data/state/game_manager.h"
#include "data/state/theme_manager.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/node.h"
#include "engine/core/process_reset.h"
#include "engine/core/weak_call.h"

namespace {
// Set by the loading scene's component when it starts the switch it was loaded for; a loading scene
// that loads without one would otherwise leave the switcher busy for the rest of the run.
bool sEntered = false;
}  // namespace

void LoadingScene::GotoScene(const std::string& nextSceneName, const std::string& loadingSceneName) {
    if (Loading) return;
    engine::Engine* running = engine::Engine::Current();
    if (!running) {
        LOG_ERROR("scene") << "GotoScene(" << nextSceneName << "): no engine is running";
        return;
    }
    static engine::ProcessResetOnce once;
    once.Arm([] { ResetForTests(); });
    // Claimed before the load begins, since Awake in the loading scene removes its own tree when
    // this is not set.
    Loading = true;
    NextScene = nextSceneName;
    sEntered = false;
    // The order of the tests matters: the theme manager is asked for only once the game state is
    // initialized. Otherwise the level is recorded as 0.
    const int level =
        GameManager::initialized() && ThemeManager::Instance() ? ThemeManager::Instance()->playTimes : 0;
    ResourcesManager::Record().SetLevelIndex(nextSceneName, std::to_string(level));
    engine::AsyncOperationPtr op =
        running->scenes().LoadScene(loadingSceneName, engine::LoadSceneMode::Additive);
    const std::string next = nextSceneName;
    // Weak because the operation holds this callback; a strong pointer in it would make the
    // operation keep itself alive.
    std::weak_ptr<engine::AsyncOperation> watched = op;
    op->completed.Subscribe([watched, running, next, loadingSceneName] {
        std::shared_ptr<engine::AsyncOperation> op = watched.lock();
        // Nothing to rescue when a LoadingScene has taken over, or when the claim was reset or now
        // belongs to another target.
        if (!op || sEntered || !Loading || NextScene != next) return;
        // The target is still reached, only without the cover.
        LOG_ERROR("scene") << "the loading scene '" << loadingSceneName << "' "
                           << (op->succeeded() ? "carries no LoadingScene" : "did not load") << "; loading '"
                           << next << "' without it";
        if (op->succeeded()) running->scenes().UnloadSceneAsync(loadingSceneName);
        // Given back here because no LoadingScene will reach Finish on this route.
        Loading = false;
        running->scenes().LoadScene(next);
    });
}

void LoadingScene::ResetForTests() {
    Loading = false;
    NextScene.clear();
    sEntered = false;
}

void LoadingScene::Awake() {
    if (!Loading || sEntered) {
        LOG_WARN("scene") << "a LoadingScene on '" << node()->name() << "' with no switch to run; removed";
        engine().Destroy(node()->root());
        return;
    }
    sEntered = true;
    engine::Node* root = node()->root();
    // The target loads in Single mode, which drops the other scenes; the cover has to outlive that
    // to be faded out afterwards.
    engine().DontDestroyOnLoad(root);
    // The cover animation may end after this object is gone, so its callback checks before it
    // starts the coroutine.
    engine::Weak<LoadingScene> self(this);
    Enter([self] {
        if (LoadingScene* s = self.get()) s->StartCoroutine(s->LoadNextSceneAsync());
    });
}

engine::Coroutine LoadingScene::LoadNextSceneAsync() {
    engine::AsyncOperationPtr op = engine().scenes().LoadSceneAsync(NextScene, engine::LoadSceneMode::Single);
    co_await op;
    if (!op->succeeded()) {
        LOG_ERROR("scene") << "scene '" << NextScene << "' failed to load (" << op->error()
                           << "); the switch is dropped";
        // Skips the Exit animation: the cover vanishes, the scene beneath stays, and GotoScene
        // accepts calls again.
        Finish();
        co_return;
    }
    Exit(engine::WeakCall(this, &LoadingScene::Finish));
}

void LoadingScene::Finish() {
    // Gone at the end of this frame; nothing of it runs after this.
    engine().Destroy(node()->root());
    Loading = false;
}
