/*
 * Keeps one wait overlay and fades it by the alpha of its canvas group. Show reuses the live
 * overlay or makes one, Hide fades it out and destroys its node at the end, and each first kills
 * the other's tween through the group used as id.
 */
#include "ui/waitting_dialog.h"

#include "engine/core/engine.h"
#include "engine/core/process_reset.h"
#include "engine/tween/tweens.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/ui_tweens.h"
#include "ui/zp_utils.h"

namespace {
// An overlay already being destroyed counts as none, so Show makes a new one instead of fading in
// a dying node.
WaittingDialog* Live() {
    WaittingDialog* d = WaittingDialog::instance.get();
    return d && !d->isBeingDestroyed() ? d : nullptr;
}
}  // namespace

void WaittingDialog::Awake() {
    static engine::ProcessResetOnce once;
    once.Arm([] { instance.reset(); });
    instance = engine::Weak<WaittingDialog>(this);
    if (!node()->parent()) engine().DontDestroyOnLoad(node());
    group_ = GetComponent<engine::CanvasGroup>();
    if (!group_) group_ = node()->AddComponent<engine::CanvasGroup>();
    group_->SetAlpha(0.f);
}

void WaittingDialog::OnDestroy() {
    if (group_) engine::Tweens::Of(engine()).Kill(group_);
    if (instance.Is(this)) instance.reset();
}

void WaittingDialog::Show() {
    WaittingDialog* d = Live();
    if (!d) {
        engine::Node* n = ZPUtils::Instantiate("Prefabs/WaittingDialog");
        if (!n) return;
        d = n->AddComponent<WaittingDialog>();
    }
    engine::Tweens::Of(d->engine()).Kill(d->group_);
    engine::tween::Fade(d->group_, 1.f, 0.3f).SetUnscaled().SetId(d->group_);
}

void WaittingDialog::Hide() {
    WaittingDialog* d = Live();
    if (!d) return;
    engine::Tweens::Of(d->engine()).Kill(d->group_);
    // The fade ends later, when the overlay may already be gone by other means, so the callback
    // holds it weakly.
    engine::Weak<WaittingDialog> weak(d);
    engine::tween::Fade(d->group_, 0.f, 0.3f).SetUnscaled().SetId(d->group_).OnComplete([weak] {
        if (WaittingDialog* w = weak.get()) w->engine().Destroy(w->node());
    });
}
