#include "features/signin_panel.h"

#include "ui/panel_stand_in.h"

SigninPanel* SigninPanel::Build(engine::Node* parent, Callback closeCallback, BoolCallback changed) {
    (void)parent, (void)changed;
    panel_stand_in::Log("SigninPanel", "closed at once, nothing signed in");
    if (closeCallback) closeCallback();
    return nullptr;
}
