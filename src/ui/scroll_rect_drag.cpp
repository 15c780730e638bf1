/*
 * Sorts the pointer events on a list item into a click or a scroll, with pressed_ as the link
 * between the handlers. A press sets it and dims the group, the start of a drag clears it, and a
 * pointer-up that finds it still set is the click. Drag events reach the scroll view before the
 * item's own subscribers.
 */
#include "ui/scroll_rect_drag.h"

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/node.h"
#include "engine/tween/tweens.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/scroll_rect.h"
#include "engine/ui/selectable.h"
#include "engine/ui/ui_tweens.h"
#include "ui/sample_sound2d.h"

void ScrollRectDrag::Start() {
    scroll_ = engine::Weak<engine::ScrollRect>(node()->GetComponentInParent<engine::ScrollRect>());
    // A group assigned beforehand wins over the layout path.
    if (!canvasGroup && !canvasGroupPath.empty())
        if (engine::Node* n = engine::FindNodeField(*this, canvasGroupPath, "ScrollRectDrag", "canvasGroup"))
            canvasGroup = engine::Weak<engine::CanvasGroup>(n->GetComponent<engine::CanvasGroup>());
    if (!scroll_)
        LOG_ERROR("ui") << "ScrollRectDrag on '" << node()->name() << "' is not inside a scroll view";
}

void ScrollRectDrag::Fade(float alpha) {
    engine::CanvasGroup* g = canvasGroup.get();
    if (!g) return;
    // Ends the fade still running under this id; after a quick tap the fades to 0.3 and to 1 would
    // otherwise both write the alpha.
    engine::Tweens::Of(engine()).Kill(g);
    engine::tween::Fade(g, alpha, 0.1f).SetEase(engine::Ease::Linear).SetUnscaled().SetId(g);
}

void ScrollRectDrag::Release() {
    Fade(1.f);
    pressed_ = false;
}

void ScrollRectDrag::OnPointerDown(Data& data) {
    if (auto* s = scroll_.get()) s->OnBeginDrag(data);
    onPointerDown.Raise(data);
    // A second press before the release does not restart the fade.
    if (!pressed_) {
        Fade(0.3f);
        pressed_ = true;
    }
}

void ScrollRectDrag::OnBeginDrag(Data& data) {
    // Clears pressed_, so the pointer-up that ends this drag returns early and raises no click.
    Release();
    if (auto* s = scroll_.get()) s->OnBeginDrag(data);
    onBeginDrag.Raise(data);
}

void ScrollRectDrag::OnDrag(Data& data) {
    if (auto* s = scroll_.get()) s->OnDrag(data);
    onDrag.Raise(data);
}

void ScrollRectDrag::OnEndDrag(Data& data) {
    if (auto* s = scroll_.get()) s->OnEndDrag(data);
    onEndDrag.Raise(data);
}

void ScrollRectDrag::OnPointerUp(Data&) {
    if (!pressed_) return;
    onClick.Raise();
    if (!SoundKey.empty()) SampleSound2D::PlayEffect(SoundKey);
    Release();
}
