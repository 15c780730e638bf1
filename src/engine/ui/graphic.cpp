/*
 * Looks up what a graphic needs from its surroundings at the moment of asking; the canvas search
 * starts at its own node and climbs the parents, passing over canvases that are inactive or
 * disabled.
 */
#include "engine/ui/graphic.h"

#include "engine/core/node.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/rect_transform.h"

namespace engine {

RectTransform* Graphic::rectTransform() const {
    return GetComponent<RectTransform>();
}

Canvas* Graphic::canvas() const {
    for (Node* n = node(); n; n = n->parent())
        if (auto* c = n->GetComponent<Canvas>(); c && c->isActiveAndEnabled()) return c;
    return nullptr;
}

float Graphic::effectiveAlpha() const {
    return color_.a * CanvasGroup::EffectiveAlpha(node());
}

}  // namespace engine
