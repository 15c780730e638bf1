#include "features/setting_panel.h"

#include "ui/panel_stand_in.h"

SettingPanel* SettingPanel::Build(engine::Node* parent, Callback closeCallback) {
    (void)parent;
    panel_stand_in::Log("SettingPanel", "closed at once");
    if (closeCallback) closeCallback();
    return nullptr;
}
