#include "features/pause_panel.h"

#include "ui/panel_stand_in.h"

PausePanel* PausePanel::Build(engine::Node* parent, Callback closeCallback, Callback gobackCallback) {
    (void)parent, (void)gobackCallback;
    panel_stand_in::Log("PausePanel", "the race continues at once");
    if (closeCallback) closeCallback();
    return nullptr;
}
