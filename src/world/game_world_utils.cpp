/*
 * Measures a road segment by its drawn meshes and publishes the road's baked shadow to the
 * shaders. The length is the z side of the measured box, rounded down after a small allowance.
 * Both shadow setters end in the same four shader globals, so a texture and its width, height and
 * offset change together.
 */
#include "world/game_world_utils.h"

#include <cmath>
#include <limits>
#include <vector>

#include "core/resources_manager.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/node.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/render_system.h"
#include "engine/resources/texture.h"

engine::Vec3 GameWorldUtils::CalcMapSegmentSize(engine::Node* node) {
    if (!node) return engine::Vec3(0.f);
    constexpr float kMax = std::numeric_limits<float>::max();
    // The box starts inside out, so the first enabled renderer replaces both corners whatever its
    // position.
    engine::Vec3 lo(kMax), hi(-kMax);
    std::vector<engine::MeshRenderer*> renderers;
    node->GetComponentsInChildren<engine::MeshRenderer>(renderers);
    bool any = false;
    for (engine::MeshRenderer* renderer : renderers) {
        if (!renderer->enabled()) continue;
        engine::Bounds b = renderer->bounds();
        lo = glm::min(lo, b.min());
        hi = glm::max(hi, b.max());
        any = true;
    }
    // Nothing drawn measures nothing: minus infinity would reach the truncation below.
    return any ? hi - lo : engine::Vec3(0.f);
}

int GameWorldUtils::CalcMapSegmentLength(engine::Node* node) {
    // The 0.1 absorbs a mesh that measures just short of a whole length: 19.95 becomes 20.05 and
    // gives 20, while 19.5 becomes 19.6 and gives 19. The checks below keep the cast to int within
    // range, since converting a larger or non-finite value is undefined.
    double z = static_cast<double>(CalcMapSegmentSize(node).z) + 0.1;
    if (!std::isfinite(z) || z <= 0.0) return 0;
    if (z >= static_cast<double>(std::numeric_limits<int>::max())) return std::numeric_limits<int>::max();
    return static_cast<int>(z);
}

void GameWorldUtils::SetShadowMap(std::shared_ptr<engine::Texture> texture, float width, float height,
                                  float offset) {
    engine::Engine* current = engine::Engine::Current();
    engine::RenderSystem* render = current ? engine::RenderSystem::Of(*current) : nullptr;
    if (!render) {
        LOG_WARN("world") << "no renderer for the shadow map";
        return;
    }
    engine::ShaderGlobals& globals = render->globals();
    // Holding it in the globals is what keeps the sweep of unused assets off it.
    std::shared_ptr<engine::Texture> previous = globals.GetTexture("_Global_ShadowMap");
    // Setting the same texture again must not unload it, as it stays in use.
    if (previous && previous != texture) ResourcesManager::UnloadAsset(previous);
    globals.SetTexture("_Global_ShadowMap", std::move(texture));
    globals.SetFloat("_Global_ShadowMap_Width", width);
    globals.SetFloat("_Global_ShadowMap_Height", height);
    globals.SetFloat("_Global_ShadowMap_Offset", offset);
}

void GameWorldUtils::SetDefaultShadowMap() {
    std::shared_ptr<engine::Texture> texture = ResourcesManager::Load<engine::Texture>(kDefaultShadowMap);
    // A failed load is only logged; the empty texture still goes on, so the previous level's
    // shadow does not remain.
    if (!texture) LOG_ERROR("world") << "the texture '" << kDefaultShadowMap << "' is not packaged";
    SetShadowMap(std::move(texture), 1.f, 1.f, 0.f);
}
