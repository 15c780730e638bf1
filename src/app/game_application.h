#pragma once
// The game's one application object: the platform bridge on "__zpapplication__", kept for the whole
// run. main makes it (Create) before any scene; app/ and the folders above reach it through Instance,
// the game below app/ through GamePlatform::Installed().
//
// Its creation sets the run up (language rule, frame rate, fixed step, sound keys, single touch,
// shader keyword) and shows the wait overlay; the first outcome of the remote request, whatever it
// is, starts the player state, the daily tasks and the splash, whose end logs in, offers the
// cross-promotion splash and the banner and switches to "GameScene". A run that begins in another
// scene (--scene) starts the player state during creation instead, and its first outcome only hides
// the overlay.
#include <string>

#include "app/difference_manager.h"
#include "app/zp_application_imp.h"
#include "engine/core/coroutine.h"
#include "engine/core/event.h"
#include "engine/core/subscriptions.h"

namespace engine {
class Engine;
}

class GameApplication : public ZPApplicationImp {
public:
    static inline GameApplication* _instance = nullptr;
    static inline std::string StartupScene = "GameScene";
    // The scene that carries the splash; the start-up road runs when the run begins there.
    static constexpr const char* kBootScene = "Startup";
    // The scene the run begins with, told by main before the object is made. Empty: an object made
    // outside a run (a test of the bridge alone), which sets the run up but starts nothing.
    static inline std::string firstScene;
    static constexpr const char* kCurvedShadowKeyword = "_CURVED_SHADOW";

    // Makes the application object on a new node of engine, as main does once before any scene: its
    // creation step registers it and starts the remote request, which only the start of a run may do.
    // While one is registered it makes nothing: an error line, and the one there is.
    static GameApplication* Create(engine::Engine& engine);
    // The registered object. Before Create (or once it is gone) none, with an error line: asking
    // never makes one.
    static GameApplication* Instance();
    // Forgets the registered object without destroying it, so that a test can install its own, and
    // the first scene.
    static void ResetForTests() {
        _instance = nullptr;
        firstScene.clear();
    }

    // The text language for an edition: what the table loader proposed, the system language's
    // English name, and the edition tag. en_arab also switches right-to-left shaping on.
    static std::string LanguageRule(DifferenceManager::eAppTag tag, const std::string& proposed,
                                    const std::string& systemLanguage);

    // The first remote outcome, whichever of the three it is.
    void OnCloudParamsCallback();
    // After the splash and its consent step.
    void OnSplashCompleted();
    void LauchRealNameSystem() {}

    bool startupRoad() const { return startupRoad_; }

protected:
    // Registers this object first, then runs the bridge's creation step and the game's.
    void Awake() override;
    void OnDestroy() override;
    void OnApplicationFocus(bool focused) override;

private:
    // Finds the splash once the boot scene is there and runs it; without one, the continuation.
    engine::Coroutine RunSplash();
    // GameManager::Init and the daily tasks, each guarded: a fault is logged and start-up goes on.
    void StartPlayerState();

    bool startupRoad_ = true;
    // The remote parameters' three outcomes, any one of which goes on with start-up.
    engine::Subscriptions remoteOutcomes_;
};
