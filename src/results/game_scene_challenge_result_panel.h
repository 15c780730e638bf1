#pragma once
// A challenge level won. The panel ends the flow itself: the level is completed, then the next
// challenge level, or after the last one a normal race.
#include "ui/panel_factory.h"
#include "ui/popup_panel.h"

namespace engine {
class Node;
}

class GameSceneChallengeResultPanel : public PopupPanel {
public:
    static GameSceneChallengeResultPanel* Create(engine::Node* parent) { return factory(parent); }

private:
    static GameSceneChallengeResultPanel* Build(engine::Node* parent);

public:
    static inline PanelFactory<GameSceneChallengeResultPanel*(engine::Node*)> factory{&Build};
};
