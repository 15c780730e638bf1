/*
 * Answers alpha, interaction and raycast queries by walking from a node up through its ancestors.
 * Disabled groups are passed over, and a node without groups gets full alpha and permission.
 */
#include "engine/ui/canvas_group.h"

#include <cmath>

#include "engine/core/node.h"

namespace engine {

void CanvasGroup::SetAlpha(float alpha) {
    // Non-finite input becomes opaque, even negative infinity.
    alpha_ = std::isfinite(alpha) ? math::Clamp01(alpha) : 1.f;
}

namespace {
template <class Fn>
void ForGroups(const Node* node, Fn fn) {
    for (const Node* n = node; n; n = n->parent()) {
        std::vector<CanvasGroup*> groups;
        n->GetComponents<CanvasGroup>(groups);
        bool stop = false;
        for (CanvasGroup* g : groups) {
            if (!g->enabled()) continue;
            if (!fn(*g)) return;
            // Only noted here, so the node's remaining groups still count.
            stop = stop || g->ignoreParentGroups;
        }
        if (stop) return;
    }
}
}  // namespace

float CanvasGroup::EffectiveAlpha(const Node* node) {
    float a = 1.f;
    ForGroups(node, [&](const CanvasGroup& g) {
        a *= g.alpha();
        return true;
    });
    return a;
}

bool CanvasGroup::AllowsInteraction(const Node* node) {
    bool ok = true;
    // Assigns and returns the flag, so the first refusal ends the walk.
    ForGroups(node, [&](const CanvasGroup& g) { return ok = g.interactable; });
    return ok;
}

bool CanvasGroup::AllowsRaycasts(const Node* node) {
    bool ok = true;
    ForGroups(node, [&](const CanvasGroup& g) { return ok = g.blocksRaycasts; });
    return ok;
}

}  // namespace engine
