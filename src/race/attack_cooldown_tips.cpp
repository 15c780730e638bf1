/*
 * Shows a weapon's cooldown as a ring that follows a racer on the canvas. Create builds the layout
 * and attaches the component, Awake hides the ring and finds the cameras, and each Show restarts
 * the fade and fill for a target. LateUpdate then places the ring every frame, or hides it when
 * the target is no longer fit to show. Both work on the same canvas group's alpha.
 */
#include "race/attack_cooldown_tips.h"

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/node.h"
#include "engine/render/camera.h"
#include "engine/tween/tween_shortcuts.h"
#include "engine/tween/tweens.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/image.h"
#include "engine/ui/ui_tweens.h"
#include "race/race_hud.h"
#include "ui/zp_utils.h"
#include "world/motorcycle.h"

// Either failure returns null after logging, so callers must check the result before calling Show.
AttackCooldownTips* AttackCooldownTips::Create() {
    engine::Canvas* canvas = ZPUtils::RootCanvas();
    if (!canvas) {
        LOG_ERROR("race") << "AttackCooldownTips: no root canvas; the gun has no cooldown ring";
        return nullptr;
    }
    engine::Node* node = ZPUtils::Instantiate(kLayout, canvas->node());
    if (!node) {
        LOG_ERROR("race") << "AttackCooldownTips: no layout '" << kLayout
                          << "'; the gun has no cooldown ring";
        return nullptr;
    }
    auto* tips = node->AddComponent<AttackCooldownTips>();
    node->SetAsFirstSibling();
    return tips;
}

void AttackCooldownTips::Awake() {
    if (auto* group = ccAttackCooldownTips_CanvasGroup.get()) group->SetAlpha(0.f);
    mMainCamera = engine::Weak<engine::Camera>(engine::Camera::Main(engine()));
    mUICamera = engine::Weak<engine::Camera>(RaceHud::CanvasCamera());
}

// Callable again while a cooldown is running: the old tweens on the group and the image are killed
// first, otherwise they would go on writing the same alpha and fill as the new ones.
void AttackCooldownTips::Show(float cd, Motorcycle* target) {
    mTarget = engine::Weak<Motorcycle>(target);
    engine::Tweens& tweens = engine::Tweens::Of(engine());
    engine::CanvasGroup* group = ccAttackCooldownTips_CanvasGroup.get();
    if (group) {
        tweens.Kill(group);
        group->SetAlpha(0.f);
        engine::tween::Fade(group, 1.f, 0.15f).SetEase(engine::Ease::Linear);
    }
    engine::Image* fill = ccvalue_Image.get();
    if (!fill) return;
    tweens.Kill(fill);
    fill->SetFillAmount(0.f);
    engine::Weak<AttackCooldownTips> self(this);
    // Linear, so the fill reads as the share of time gone: with cd at 2 seconds it stands at 0.25
    // after half a second. The callback holds only a weak reference, because the component may be
    // destroyed before the tween completes.
    engine::tween::FillAmount(fill, 1.f, cd).SetEase(engine::Ease::Linear).OnComplete([self] {
        AttackCooldownTips* tips = self.get();
        engine::CanvasGroup* g = tips ? tips->ccAttackCooldownTips_CanvasGroup.get() : nullptr;
        if (g) engine::tween::Fade(g, 0.f, 0.15f).SetEase(engine::Ease::Linear);
    });
}

// Runs after the frame's Update calls, so the ring uses the position the racer was given there.
void AttackCooldownTips::LateUpdate() {
    Motorcycle* racer = mTarget.get();
    if (!racer || racer->isBeingDestroyed() || racer->HP < 1) {
        // A fade still running may raise it again until it ends.
        if (auto* group = ccAttackCooldownTips_CanvasGroup.get()) group->SetAlpha(0.f);
        return;
    }
    // The weak reference goes empty when its camera is destroyed, so the main camera is looked up
    // again then.
    if (!mMainCamera) mMainCamera = engine::Weak<engine::Camera>(engine::Camera::Main(engine()));
    // The offset is added in world space before projection, so a racer at height 1 has its ring at
    // 3.3.
    const engine::Vec3 world = racer->transform().position() + engine::Vec3(0.f, kHeight, 0.f);
    node()->transform().SetPosition(
        RaceHud::WorldToCanvas(mMainCamera.get(), mUICamera.get(), world, kDepth));
}
