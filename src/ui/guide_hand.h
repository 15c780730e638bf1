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
    // Where the tip lands from the button's middle: the icon's upper left.
    // A home-page button, its caption under the icon.
    static constexpr engine::Vec2 kTipOnHomeButton{-20.f, 12.f};
    // The home strip's upgrade button, its level and "on loan" under the icon.
    static constexpr engine::Vec2 kTipOnUpgradeButton{-20.f, 82.f};

    // Turns the shown hand to come in from the left, its tip at tip; returns the hand (none for none).
    static engine::Node* FromTheSide(engine::Node* hand, engine::Vec2 tip);
};
