#pragma once
// Alpha, interactivity and raycast blocking for a whole subtree. Groups multiply down the tree unless a
// group ignores its parents.
#include "engine/core/component.h"

namespace engine {

class Node;

class CanvasGroup : public Component {
public:
    float alpha() const { return alpha_; }
    // Clamped to 0..1.
    void SetAlpha(float alpha);
    bool interactable = true;
    bool blocksRaycasts = true;
    bool ignoreParentGroups = false;

    // The product of the alphas of the enabled groups on node and above it.
    static float EffectiveAlpha(const Node* node);
    static bool AllowsInteraction(const Node* node);
    static bool AllowsRaycasts(const Node* node);

private:
    float alpha_ = 1.f;
};

}  // namespace engine
