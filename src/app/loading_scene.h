#pragma once
// The scene switcher. GotoScene puts the small loading scene on top of the current one; its
// LoadingScene covers the screen (Enter), loads the target alone in the background, uncovers it
// (Exit) and removes itself. While a switch runs every other call is dropped, so the first target is
// reached. Values for the next scene go into static fields of its controller before the call.
#include <functional>
#include <string>

#include "engine/core/component.h"
#include "engine/core/coroutine.h"

class LoadingScene : public engine::Component {
public:
    using Done = std::function<void()>;

    static inline bool Loading = false;
    static inline std::string NextScene;

    static void GotoScene(const std::string& nextSceneName, const std::string& loadingSceneName);
    // No switch running, no target; for tests.
    static void ResetForTests();

    // The cover animations; each calls its callback exactly once when done.
    virtual void Enter(Done callback) = 0;
    virtual void Exit(Done callback) = 0;

protected:
    void Awake() override;

private:
    engine::Coroutine LoadNextSceneAsync();
    // The loading object goes at once, then the next switch is accepted.
    void Finish();
};
