#include "engine/ui/ui_tweens.h"

#include "engine/core/log.h"
#include "engine/tween/tween_shortcuts.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/graphic.h"
#include "engine/ui/image.h"

namespace engine::tween {

namespace {
bool Check(const Component* c, const char* what) {
    if (c && c->node()) return true;
    LOG_ERROR("tween") << what << " tween without a target; not started";
    return false;
}
}  // namespace

TweenHandle Fade(CanvasGroup* group, float alpha, float duration) {
    if (!Check(group, "canvas group fade")) return {};
    return To(
               group->node(), [group] { return group->alpha(); },
               [group](const float& a) { group->SetAlpha(a); }, alpha, duration)
        .SetTarget(group);
}

TweenHandle Fade(Graphic* graphic, float alpha, float duration) {
    if (!Check(graphic, "fade")) return {};
    return FadeAlpha(
               graphic->node(), [graphic] { return graphic->color(); },
               [graphic](const Color& c) { graphic->SetColor(c); }, alpha, duration)
        .SetTarget(graphic);
}

TweenHandle ColorTo(Graphic* graphic, Color to, float duration) {
    if (!Check(graphic, "colour")) return {};
    return ColorTo(
               graphic->node(), [graphic] { return graphic->color(); },
               [graphic](const Color& c) { graphic->SetColor(c); }, to, duration)
        .SetTarget(graphic);
}

TweenHandle FillAmount(Image* image, float amount, float duration) {
    if (!Check(image, "fill")) return {};
    return To(
               image->node(), [image] { return image->fillAmount(); },
               [image](const float& v) { image->SetFillAmount(v); }, amount, duration)
        .SetTarget(image);
}

}  // namespace engine::tween
