#pragma once
// The New-Year boss beaten: the prize lottery. The panel ends the flow itself: no thanks enters a normal
// race, playing again spends a New-Year attempt and enters New-Year mode.
#include "ui/panel_factory.h"
#include "ui/popup_panel.h"

namespace engine {
class Node;
}

class GameSceneLotteryResultPanel : public PopupPanel {
public:
    static GameSceneLotteryResultPanel* Create(engine::Node* parent) { return factory(parent); }

private:
    static GameSceneLotteryResultPanel* Build(engine::Node* parent);

public:
    static inline PanelFactory<GameSceneLotteryResultPanel*(engine::Node*)> factory{&Build};
};
