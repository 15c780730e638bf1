#include "engine/render/render_tweens.h"

#include "engine/core/log.h"
#include "engine/render/renderer.h"
#include "engine/resources/material.h"
#include "engine/tween/tween_shortcuts.h"

namespace engine::tween {

namespace {
bool Check(const Renderer* r, const char* what) {
    if (r && r->node()) return true;
    LOG_ERROR("tween") << what << " tween without a renderer; not started";
    return false;
}
}  // namespace

TweenHandle ColorTo(Renderer* renderer, Color to, float duration) {
    if (!Check(renderer, "material colour")) return {};
    Material* m = &renderer->material();
    return ColorTo(
               renderer->node(), [m] { return m->color(); }, [m](const Color& c) { m->SetColor(c); }, to,
               duration)
        .SetTarget(renderer);
}

TweenHandle Fade(Renderer* renderer, float alpha, float duration) {
    if (!Check(renderer, "material fade")) return {};
    Material* m = &renderer->material();
    return FadeAlpha(
               renderer->node(), [m] { return m->color(); }, [m](const Color& c) { m->SetColor(c); }, alpha,
               duration)
        .SetTarget(renderer);
}

}  // namespace engine::tween
