/*
 * When its entry is read, the finish line takes a texture path from the localized texts and puts
 * that texture on its own mesh renderer, provided needLocalize is set.
 */
#include "world/map_element_terminal.h"

#include "data/state/game_manager.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/node.h"
#include "engine/render/mesh_renderer.h"
#include "engine/resources/material.h"
#include "engine/resources/resources.h"
#include "engine/resources/texture.h"

void MapElementTerminal::Serialize(const Json& entry) {
    MapElement::Serialize(entry);
    if (!needLocalize) return;
    auto* renderer = node()->GetComponent<engine::MeshRenderer>();
    if (!renderer) return;  // refused by the template check
    const std::string path = GameManager::GetText(kBannerTextKey);
    engine::Resources* resources = engine::Resources::Of(engine());
    // A missing resource system is treated like a texture that fails to load, so both end in the
    // branch below.
    auto texture = resources ? resources->Load<engine::Texture>(path) : nullptr;
    if (!texture) {
        LOG_ERROR("world") << "finish line: the banner '" << path << "' is no texture; the line stays bare";
        // Name and texture are both cleared, so the template's own banner does not stay on show in
        // place of the localized one.
        renderer->material().SetMainTexture("");
        renderer->material().SetTexture("_MainTex", nullptr);
        return;
    }
    renderer->material().SetMainTexture(path);
    renderer->material().SetTexture("_MainTex", texture);
}

std::string MapElementTerminal::TemplateFault() const {
    return node()->GetComponent<engine::MeshRenderer>() ? std::string()
                                                        : "the finish template has no mesh renderer";
}
