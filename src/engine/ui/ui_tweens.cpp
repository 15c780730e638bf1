/*
 * Builds tweens that drive widget values through a getter and a setter, bound to the widget's
 * node. Check runs first, and a null or nodeless widget gives an empty handle. The fades, the
 * colour and the fill capture a weak handle that both lambdas test on each call, while the punch
 * captures the node and moves it through the UI system.
 */
#include "engine/ui/ui_tweens.h"

#include "engine/core/log.h"
#include "engine/tween/tween_shortcuts.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/graphic.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_system.h"

namespace engine::tween {

// The component may be removed from a node that lives on: read and write it through a handle.
namespace {
// Tests the pointer before asking for its node, so callers may pass null. The node must exist
// because each tween is bound to it; what only names the tween in the log.
bool Check(const Component* c, const char* what) {
    if (c && c->node()) return true;
    LOG_ERROR("tween") << what << " tween without a target; not started";
    return false;
}
}  // namespace

TweenHandle Fade(CanvasGroup* group, float alpha, float duration) {
    if (!Check(group, "canvas group fade")) return {};
    Weak<CanvasGroup> w(group);
    return To(
               group->node(), [w] { return w ? w->alpha() : 0.f; },
               [w](const float& a) {
                   // Once the group is gone this writes nothing, and the getter's 0 merely gives
                   // the tween a value to read.
                   if (w) w->SetAlpha(a);
               },
               alpha, duration)
        .SetTarget(group);
}

TweenHandle Fade(Graphic* graphic, float alpha, float duration) {
    if (!Check(graphic, "fade")) return {};
    Weak<Graphic> w(graphic);
    // FadeAlpha reads and writes the whole colour, so the setter takes a Color though only alpha
    // is the goal.
    return FadeAlpha(
               graphic->node(), [w] { return w ? w->color() : Color::Clear(); },
               [w](const Color& c) {
                   if (w) w->SetColor(c);
               },
               alpha, duration)
        .SetTarget(graphic);
}

TweenHandle ColorTo(Graphic* graphic, Color to, float duration) {
    if (!Check(graphic, "colour")) return {};
    Weak<Graphic> w(graphic);
    // The node as first argument selects the getter/setter overload, so this does not call itself.
    return ColorTo(
               graphic->node(), [w] { return w ? w->color() : Color::Clear(); },
               [w](const Color& c) {
                   if (w) w->SetColor(c);
               },
               to, duration)
        .SetTarget(graphic);
}

TweenHandle FillAmount(Image* image, float amount, float duration) {
    if (!Check(image, "fill")) return {};
    Weak<Image> w(image);
    return To(
               image->node(), [w] { return w ? w->fillAmount() : 0.f; },
               [w](const float& v) {
                   if (w) w->SetFillAmount(v);
               },
               amount, duration)
        .SetTarget(image);
}

TweenHandle PunchPosition(RectTransform* rect, Vec3 punch, float duration, int vibrato, float elasticity) {
    if (!Check(rect, "punch")) return {};
    // Bound to the node (the tween dies with it); the rect is looked up each time, as it may go first.
    Node* node = rect->node();
    // The target is the node here, so a kill by target must name the node, not the rect.
    return Punch(
               node, [node] { return node->transform().localPosition(); },
               [node](const Vec3& p) {
                   UiSystem* ui = UiSystem::Of(node->engine());
                   // Without a UI system or a rect the position goes straight to the transform, so
                   // the punch still plays.
                   if (auto* rt = node->GetComponent<RectTransform>(); ui && rt)
                       ui->MoveRect(rt, p);
                   else
                       node->transform().SetLocalPosition(p);
               },
               punch, duration, vibrato, elasticity)
        .SetTarget(node);
}

}  // namespace engine::tween
