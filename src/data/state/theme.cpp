/*
 * Counts a theme's levels and puts its look into the render system's settings. Those settings are
 * shared, so the next theme set up overwrites them. Without a row or a renderer they stay as they
 * were.
 */
#include "data/state/theme.h"

#include "core/resources_manager.h"
#include "data/state/game_manager.h"
#include "data/tables/theme_template.h"
#include "engine/core/log.h"
#include "engine/render/render_system.h"
#include "engine/resources/material.h"

int Theme::levelCount() const {
    return template_ ? static_cast<int>(template_->levelList.size()) : 0;
}

void Theme::SetupGlobalEnvironment() const {
    if (!template_) {
        LOG_ERROR("theme") << "a theme without its row has no fog or skybox to set";
        return;
    }
    engine::Engine* e = GameManager::engine();
    engine::RenderSystem* render = e ? engine::RenderSystem::Of(*e) : nullptr;
    if (!render) {
        LOG_ERROR("theme") << "theme '" << template_->key << "': no renderer to take its fog and skybox";
        return;
    }
    engine::RenderSettings& settings = render->settings();
    // The mask keeps the result within 0 to 1 whatever the table holds: 255 gives 1, 51 gives 0.2,
    // and 256 wraps to 0.
    const auto channel = [](int value) { return static_cast<float>(value & 0xFF) / 255.f; };
    settings.fogColor =
        engine::Color{channel(template_->fogR), channel(template_->fogG), channel(template_->fogB), 1.f};
    // Fog is already set by now, so a missing skybox does not cost the theme its fog. An empty
    // name skips the load but is still logged as missing below.
    settings.skybox =
        template_->skybox.empty() ? nullptr : ResourcesManager::Load<engine::Material>(template_->skybox);
    if (!settings.skybox)
        LOG_ERROR("theme") << "theme '" << template_->key << "': skybox material '" << template_->skybox
                           << "' is missing; the cameras clear to their background colour";
}
