/*
 * Asks the engine's resources to unload unused assets as the scene starts, and does nothing when
 * the engine has none.
 */
#include "app/loading_blank_scene.h"

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/resources/resources.h"

void LoadingBlankScene::Start() {
    LOG_INFO("scene") << "Loading Blank Scene: release resources.";
    if (auto* resources = engine::Resources::Of(engine())) resources->UnloadUnusedAssets();
}
