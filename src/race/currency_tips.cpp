/*
 * Puts a "+N" amount on the root canvas and keeps it over a node of the world. Show builds the
 * layout and hands over to Init, which registers the tip in sLastCurrencyTips, places it and
 * starts its tweens; from then on Update re-places it through Follow. That static weak reference
 * is the gate that makes Show drop a further amount, and it is cleared at the fade-out's end or in
 * OnDestroy.
 */
#include "race/currency_tips.h"

#include <string>

#include "data/state/game_manager.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/node.h"
#include "engine/render/camera.h"
#include "engine/tween/tween_shortcuts.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_tweens.h"
#include "race/race_hud.h"
#include "ui/sample_sound2d.h"
#include "ui/widget_atlas.h"
#include "ui/zp_utils.h"

void CurrencyTips::Show(int count, engine::Node* target, bool isGem) {
    CurrencyTips* live = sLastCurrencyTips.get();
    if (live && !live->isBeingDestroyed()) return;
    engine::Canvas* canvas = ZPUtils::RootCanvas();
    if (!canvas) {
        LOG_ERROR("race") << "CurrencyTips: no root canvas; +" << count << " is not shown";
        return;
    }
    engine::Node* node = ZPUtils::Instantiate(kLayout, canvas->node());
    if (!node) {
        LOG_ERROR("race") << "CurrencyTips: no layout '" << kLayout << "'; +" << count << " is not shown";
        return;
    }
    auto* tips = node->AddComponent<CurrencyTips>();
    tips->Init(count, target, RaceHud::CanvasCamera());
    if (isGem) {
        if (engine::Image* icon = tips->ccicon_Image.get())
            icon->SetSprite(WidgetAtlas::GetSprite(kGemSprite));
    }
}

void CurrencyTips::Init(int count, engine::Node* target, engine::Camera* canvasCamera) {
    SampleSound2D::PlayEffect(kSound);
    sLastCurrencyTips = engine::Weak<CurrencyTips>(this);
    mCanvasCamera = engine::Weak<engine::Camera>(canvasCamera);
    // May be empty here; Follow looks the main camera up again whenever this reference has lapsed.
    mMainCamera = engine::Weak<engine::Camera>(engine::Camera::Main(engine()));
    mTarget = engine::Weak<engine::Node>(target);
    if (engine::Text* text = cccount_Text.get()) text->SetText("+" + GameManager::KM(count));
    node()->SetAsFirstSibling();
    // Placed now, or its first frame would show it at the layout's place.
    Follow();
    // The slide moves "root" while Follow writes the position of the tip's own node, so neither
    // undoes the other.
    if (engine::RectTransform* body = ccroot_RectTransform.get())
        engine::tween::AnchoredMoveX(body, 180.f, 0.3f).SetEase(engine::Ease::OutBack).SetUnscaled();
    engine::CanvasGroup* group = ccCurrencyTips_CanvasGroup.get();
    if (!group) {
        LOG_ERROR("race") << "CurrencyTips: the layout has no canvas group; the tip goes at once";
        // sLastCurrencyTips still names this tip, but Show passes over one that is being
        // destroyed, so the next amount is not held up.
        engine().Destroy(node());
        return;
    }
    group->SetAlpha(0.f);
    engine::tween::Fade(group, 1.f, 0.15f).SetEase(engine::Ease::Linear).SetUnscaled();
    // The fade-out's end is the tip's end: the next Show may make a new one from then.
    engine::Weak<CurrencyTips> self(this);
    // The fade-in is over at 0.15 s and this one starts at 1 s, so they do not overlap; 1 + 0.15
    // gives the tip's 1.15 s.
    engine::tween::Fade(group, 0.f, 0.15f)
        .SetEase(engine::Ease::Linear)
        .SetDelay(1.f)
        .SetUnscaled()
        .OnComplete([self] {
            CurrencyTips* tips = self.get();
            if (!tips) return;
            if (sLastCurrencyTips.get() == tips) sLastCurrencyTips.reset();
            tips->engine().Destroy(tips->node());
        });
}

void CurrencyTips::Update() {
    Follow();
}

void CurrencyTips::Follow() {
    engine::Node* target = mTarget.get();
    // With its target gone the tip stays where it last was, and its tweens still end it.
    if (!target || target->isBeingDestroyed()) return;
    if (!mMainCamera) mMainCamera = engine::Weak<engine::Camera>(engine::Camera::Main(engine()));
    node()->transform().SetPosition(RaceHud::WorldToCanvas(mMainCamera.get(), mCanvasCamera.get(),
                                                           target->transform().position(), kDepth));
}

void CurrencyTips::OnDestroy() {
    // A newer tip may already be registered when this one goes, so only its own entry is cleared.
    if (sLastCurrencyTips.get() == this) sLastCurrencyTips.reset();
}
