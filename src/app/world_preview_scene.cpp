/*
 * Builds the world in Awake and sets it going in Start. Awake resolves the level, applies its
 * theme, loads the track, creates the player's racer on it, then the rivals, and last joins the
 * tyre marks and the camera to the racers. Later steps use what earlier ones made, so the order
 * matters. A missing level, track or racer ends Awake early with mHost still null, and Start
 * checks for that before it plays anything.
 */
#include "app/world_preview_scene.h"

#include "core/resources_manager.h"
#include "data/tables/level_template.h"
#include "data/tables/motorcycle_template.h"
#include "data/tables/theme_template.h"
#include "data/tables/weapon_template.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/node.h"
#include "engine/render/camera.h"
#include "engine/render/render_system.h"
#include "engine/resources/material.h"
#include "world/curved_map_controller.h"
#include "world/follow_camera.h"
#include "world/game_world_map.h"
#include "world/motorcycle.h"
#include "world/motorcycle_host.h"
#include "world/player.h"
#include "world/stamp_map_renderer.h"

namespace {

constexpr const char* kVehicle = "1001";
constexpr const char* kWeapon = "1001";

// Finds the first theme that lists this very LevelTemplate object: the comparison is by address,
// not by key. A level in no theme gives null, and the scene then has no fog or skybox set, no tyre
// marks and an empty tyre effect.
const ThemeTemplate* ThemeOf(const LevelTemplate* level) {
    for (const ThemeTemplate* theme : ThemeTemplate::Lis())
        for (const LevelTemplate* l : theme->levelList)
            if (l == level) return theme;
    return nullptr;
}

}  // namespace

void WorldPreviewScene::Awake() {
    SceneBase::Awake();
    LevelTemplate* level = LevelTemplate::Tem(levelKey);
    if (!level) {
        LOG_ERROR("app") << "WorldPreview: no level '" << levelKey << "'; level " << kDefaultLevel
                         << " instead";
        level = LevelTemplate::Tem(std::string(kDefaultLevel));
        if (!level) return;
    }
    const ThemeTemplate* theme = ThemeOf(level);
    ApplyTheme(theme);
    const bool stamps = theme && theme->enableStamp;
    if (stamps) mStamps = node()->AddComponent<StampMapRenderer>();

    mMap = engine().CreateNode("MapRoot")->AddComponent<GameWorldMap>();
    // The map borrows the scene's own generator by pointer, so it must not draw from it once the
    // scene is gone.
    mMap->random = &mRandom;
    if (!mMap->Serialize(level->resPath, true)) {
        LOG_ERROR("app") << "WorldPreview: level " << level->key << " has no track '" << level->resPath
                         << "'";
        return;
    }
    engine::RenderSystem* render = engine::RenderSystem::Of(engine());
    engine::Camera* camera = render ? render->mainCamera() : nullptr;
    if (camera && !level->curvedMap.empty())
        CurvedMapController::Append(camera->node(), level->curvedMap, mMap->mapLength);

    mHost = MotorcycleHost::Create(MotorcycleTemplate::Tem(std::string(kVehicle)), 1, mMap,
                                   theme ? theme->defaultTireEffect : std::string(), stamps);
    if (!mHost) {
        LOG_ERROR("app") << "WorldPreview: the player's racer " << kVehicle << " could not be built";
        return;
    }
    mHost->transform().SetPosition(engine::Vec3(0.f));
    if (mHost->player) mHost->player->SetWeapon(WeaponTemplate::Tem(std::string(kWeapon)), 1);
    mMap->InitPlayers(level->aiList);
    // onStepGround is a static event, so it can outlast this scene; the weak reference drops steps
    // once the renderer is gone.
    if (mStamps)
        mSubscriptions.Add(Motorcycle::onStepGround,
                           [stampsRef = engine::Weak<StampMapRenderer>(mStamps)](
                               engine::Vec3 p1, engine::Vec3 p2, int size, std::string brush) {
                               if (StampMapRenderer* s = stampsRef.get()) s->AddStamp(p1, p2, size, brush);
                           });
    // A null camera ends in the same warning, and the world still runs without a following view.
    if (auto* follow = camera ? camera->GetComponent<FollowCamera>() : nullptr)
        follow->Target = engine::Weak<engine::Node>(mHost->node());
    else
        LOG_WARN("app") << "WorldPreview: the main camera has no FollowCamera; it stays where it is";
}

void WorldPreviewScene::Start() {
    if (!mMap || !mHost) return;
    mMap->Play();
    // The throttle held, the finger resting in the middle of the road.
    mHost->drive = true;
    mHost->idlingDrive = false;
    mHost->targetX = 0.f;
}

// Needs both a renderer and a theme, else the settings stay as they were. The theme's fog channels
// run from 0 to 255 and are scaled to 0 to 1, so 51 becomes 0.2.
void WorldPreviewScene::ApplyTheme(const ThemeTemplate* theme) {
    engine::RenderSystem* render = engine::RenderSystem::Of(engine());
    if (!render || !theme) return;
    engine::RenderSettings& settings = render->settings();
    settings.fog = true;
    settings.fogColor = engine::Color(float(theme->fogR) / 255.f, float(theme->fogG) / 255.f,
                                      float(theme->fogB) / 255.f, 1.f);
    if (!theme->skybox.empty()) {
        settings.skybox = ResourcesManager::Load<engine::Material>(theme->skybox);
        if (!settings.skybox)
            LOG_WARN("app") << "WorldPreview: skybox '" << theme->skybox << "' is not packaged";
    }
}
