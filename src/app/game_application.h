#pragma once
// The game's one application object: the platform bridge on "__zpapplication__", kept for the whole
// run. Everything reaches the platform through GameApplication::Instance.
#include <string>

#include "app/zp_application_imp.h"

class GameApplication : public ZPApplicationImp {
public:
    static inline GameApplication* _instance = nullptr;
    static inline std::string StartupScene = "GameScene";

    // The registered object; when there is none, a new unnamed object with a new GameApplication
    // (whose creation step registers it). None, logged, when no engine is running.
    static GameApplication* Instance();
    // Forgets the registered object without destroying it, so that a test can install its own.
    static void ResetInstanceForTests() { _instance = nullptr; }

protected:
    // Registers this object first, then runs the bridge's creation step.
    void Awake() override;
    void OnDestroy() override;
};
