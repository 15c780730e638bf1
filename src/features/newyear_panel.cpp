#include "features/newyear_panel.h"

#include "ui/panel_stand_in.h"

NewyearPanel* NewyearPanel::Build(engine::Node* parent, Callback closeCallback) {
    (void)parent;
    panel_stand_in::Log("NewyearPanel", "closed at once, no attempt spent");
    if (closeCallback) closeCallback();
    return nullptr;
}
