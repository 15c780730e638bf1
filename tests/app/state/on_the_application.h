#pragma once
// The player state's tests on the real application object, as main sets it up: the game's platform on it,
// the world's effects, the engine's own store and device. Base is the state fixture the test builds on.
#include <gtest/gtest.h>

#include "app/application_platform.h"
#include "app/game_application.h"
#include "engine/services/key_value_store.h"
#include "support/installed_seams.h"
#include "world/world_presentation.h"

namespace statetest {

template <class Base>
class WithTheApplication : public Base {
protected:
    testsupport::InstalledPlatform<ApplicationPlatform> installedPlatform;
    testsupport::InstalledPresentation<WorldPresentation> installedPresentation;
    engine::KeyValueStore* store = nullptr;
    GameApplication* app = nullptr;

    // Called from SetUp once the base and its tables are up.
    void OpenTheApplication() {
        store = &this->OnTheEngine();
        GameApplication::ResetForTests();
        app = GameApplication::Create(this->engine);
        ASSERT_NE(app, nullptr);
    }
    void TearDown() override {
        GameApplication::ResetForTests();
        Base::TearDown();
    }
};

}  // namespace statetest
