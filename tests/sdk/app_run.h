#pragma once
// One run of the game's application object on a data folder: an engine with its services there and
// the GameApplication that GameApplication::Create makes, as main does. No game API is set, so its remote
// request fails with a log line, which nothing here waits for.
#include <filesystem>
#include <memory>

#include "app/game_application.h"
#include "core/archive.h"
#include "engine/core/engine.h"
#include "engine/core/process_reset.h"
#include "engine/services/service_settings.h"
#include "engine/services/services.h"

namespace sdktest {

class AppRun {
public:
    explicit AppRun(const std::filesystem::path& dataDir) : engine_(std::make_unique<engine::Engine>()) {
        engine::ResetProcess();
        engine::ServiceSettings settings;
        settings.dataDir = dataDir;
        engine::AddServices(*engine_, settings);
        app_ = GameApplication::Create(*engine_);
    }
    ~AppRun() {
        engine_.reset();
        engine::ResetProcess();
    }
    AppRun(const AppRun&) = delete;
    AppRun& operator=(const AppRun&) = delete;

    engine::Engine& engine() { return *engine_; }
    GameApplication* app() const { return app_; }

private:
    std::unique_ptr<engine::Engine> engine_;
    GameApplication* app_ = nullptr;
};

}  // namespace sdktest
