#pragma once
// The guide hand (GameManager::ShowFingerHint) hangs below its fingertip, over whatever lies under a
// button's icon. Where that is a caption the player must read, it comes in from the side instead.
#include "engine/core/mathx.h"

namespace engine {
class Node;
}

class GuideHand {
public:
    GuideHand() = delete;

    // Shows the hand on button, come in from the left with its tip at tip from the button's middle (where
    // the page's own layout leaves room); returns the hand (none for none).
    static engine::Node* ShowFromTheSide(engine::Node* button, engine::Vec2 tip);
};
