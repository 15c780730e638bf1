#include "features/activity_exchange_panel.h"

#include "ui/panel_stand_in.h"

ActivityExchangePanel* ActivityExchangePanel::Build(engine::Node* parent, Callback closeCallback,
                                                    Callback weaponChanged) {
    (void)parent, (void)weaponChanged;
    panel_stand_in::Log("ActivityExchangePanel", "closed at once, nothing exchanged");
    if (closeCallback) closeCallback();
    return nullptr;
}
