#include "engine/render/render_tweens.h"

#include "engine/core/log.h"
#include "engine/render/renderer.h"
#include "engine/resources/material.h"
#include "engine/tween/tween_shortcuts.h"

namespace engine::tween {

// The renderer may be removed from a node that lives on, or given another material meanwhile: reach
// its own material through a handle at every step.
namespace {
bool Check(const Renderer* r, const char* what) {
    if (r && r->node()) return true;
    LOG_ERROR("tween") << what << " tween without a renderer; not started";
    return false;
}
}  // namespace

TweenHandle ColorTo(Renderer* renderer, Color to, float duration) {
    if (!Check(renderer, "material colour")) return {};
    Weak<Renderer> w(renderer);
    return ColorTo(
               renderer->node(), [w] { return w ? w->material().color() : Color::Clear(); },
               [w](const Color& c) {
                   if (w) w->material().SetColor(c);
               },
               to, duration)
        .SetTarget(renderer);
}

TweenHandle Fade(Renderer* renderer, float alpha, float duration) {
    if (!Check(renderer, "material fade")) return {};
    Weak<Renderer> w(renderer);
    return FadeAlpha(
               renderer->node(), [w] { return w ? w->material().color() : Color::Clear(); },
               [w](const Color& c) {
                   if (w) w->material().SetColor(c);
               },
               alpha, duration)
        .SetTarget(renderer);
}

}  // namespace engine::tween
