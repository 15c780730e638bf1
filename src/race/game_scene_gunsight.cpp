/*
 * Keeps an aim marker on the sight of a targeted treasure. Create hangs the layout under the root
 * canvas, and Awake looks up the cameras and makes the marker invisible. The caller sets the
 * target and then calls Show; while the component is enabled, Place turns the sight's world
 * position into a canvas position in the render phase. Hide clears the target, which also stops
 * the placing.
 */
#include "race/game_scene_gunsight.h"

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/node.h"
#include "engine/render/camera.h"
#include "engine/render/render_system.h"
#include "engine/render/world_bend.h"
#include "engine/tween/tweens.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/ui_tweens.h"
#include "race/race_hud.h"
#include "ui/zp_utils.h"
#include "world/treasure.h"

GameSceneGunsight* GameSceneGunsight::Create() {
    engine::Canvas* canvas = ZPUtils::RootCanvas();
    if (!canvas) {
        LOG_ERROR("race") << "GameSceneGunsight: no root canvas; bullet time has no aim marker";
        return nullptr;
    }
    engine::Node* node = ZPUtils::Instantiate(kLayout, canvas->node());
    if (!node) {
        LOG_ERROR("race") << "GameSceneGunsight: no layout '" << kLayout
                          << "'; bullet time has no aim marker";
        return nullptr;
    }
    return node->AddComponent<GameSceneGunsight>();
}

void GameSceneGunsight::Awake() {
    mMainCamera = engine::Weak<engine::Camera>(engine::Camera::Main(engine()));
    // The top-level canvas above the one the marker sits in.
    engine::Canvas* canvas = ZPUtils::RootCanvas();
    engine::Canvas* top = canvas ? canvas->rootCanvas() : nullptr;
    // An overlay canvas is drawn without a camera, so mCanvasCamera stays empty for it and Place
    // passes null on.
    if (top && top->renderMode != engine::RenderMode::ScreenSpaceOverlay)
        mCanvasCamera = engine::Weak<engine::Camera>(top->node()->GetComponent<engine::Camera>());
    if (auto* group = ccGameSceneGunsight_CanvasGroup.get()) group->SetAlpha(0.f);
    node()->SetAsFirstSibling();
}

void GameSceneGunsight::Show() {
    engine::CanvasGroup* group = ccGameSceneGunsight_CanvasGroup.get();
    if (group) engine::tween::Fade(group, 1.f, 0.3f).SetUnscaled();
}

void GameSceneGunsight::Hide() {
    target.reset();
    engine::CanvasGroup* group = ccGameSceneGunsight_CanvasGroup.get();
    if (!group) return;
    // A fade-in still running would raise the alpha again after the zero below.
    engine::Tweens::Of(engine()).Kill(group);
    group->SetAlpha(0.f);
}

void GameSceneGunsight::OnEnable() {
    mPlaceToken = engine().AddPhaseHandler(
        engine::Phase::Render, [this] { Place(); }, engine::PhaseOrder::kUiPlacement);
}

void GameSceneGunsight::OnDisable() {
    engine().RemovePhaseHandler(mPlaceToken);
    mPlaceToken = 0;
}

void GameSceneGunsight::Place() {
    Treasure* treasure = target.get();
    engine::Node* marker = ccgunsight.get();
    // Without a usable target the marker keeps its last position.
    if (!treasure || treasure->isBeingDestroyed() || !treasure->gunSight || !marker) return;
    // Looked up again when Awake found no main camera or the old one is gone.
    if (!mMainCamera) mMainCamera = engine::Weak<engine::Camera>(engine::Camera::Main(engine()));
    // kDrop lowers the aimed point: a sight at height 2 is marked at 1.4.
    engine::Vec3 world = treasure->gunSight->transform().position() + engine::Vec3(0.f, kDrop, 0.f);
    // On the treasure as drawn: the road's bend moves it only in the world shader.
    const engine::Camera* camera = mMainCamera.get();
    if (engine::RenderSystem* render = engine::RenderSystem::Of(engine()); render && camera)
        world = engine::BentWorldPoint(render->globals(), camera->transform().position(), world);
    marker->transform().SetPosition(
        RaceHud::WorldToCanvas(mMainCamera.get(), mCanvasCamera.get(), world, kDepth));
}
