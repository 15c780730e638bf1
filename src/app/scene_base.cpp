#include "app/scene_base.h"

#include "data/state/game_manager.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/node.h"
#include "engine/core/scene.h"
#include "engine/render/render_system.h"
#include "ui/sample_sound2d.h"
#include "world/game_world_utils.h"

void SceneBase::Awake() {
    // A slow motion ramp still running from the last scene would otherwise pull the time scale
    // away from 1 again on its next frame.
    GameManager::KillTimeScale();
    engine().time().SetTimeScale(1.f);
    if (engine::RenderSystem* render = engine::RenderSystem::Of(engine())) {
        engine::ShaderGlobals& globals = render->globals();
        globals.SetFloat("_Global_WorldCurved_Y", page() == Page::GameScene ? kGameSceneCurveY : 0.f);
        globals.SetFloat("_Global_WorldCurved_X", 0.f);
        globals.SetFloat("_Global_WorldCurved_Z", 0.f);
    }
    SampleSound2D::PlayBackground(kHomeMusic, 1.f, 1.f);
    GameWorldUtils::SetDefaultShadowMap();
    // What a player sees next, for whoever watches the log (the window test waits on it).
    if (engine::Scene* scene = node()->scene()) LOG_INFO("scene") << "'" << scene->name() << "' shown";
}

engine::Node* SceneBase::FindNode(std::string_view name) const {
    engine::Scene* scene = node()->scene();
    if (!scene) return node()->FindDeep(name);
    for (size_t i = 0; i < scene->rootCount(); ++i) {
        engine::Node* root = scene->root(i);
        if (root->name() == name) return root;
        if (engine::Node* found = root->FindDeep(name)) return found;
    }
    return nullptr;
}
