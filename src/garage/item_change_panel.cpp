#include "garage/item_change_panel.h"

#include "ui/panel_stand_in.h"

MotorChangePanel* MotorChangePanel::Build(ShopDataMotorcycle* item, engine::Node* parent,
                                          Callback closeCallback) {
    (void)item, (void)parent;
    panel_stand_in::Log("MotorChangePanel", "closed at once, nothing obtained");
    if (closeCallback) closeCallback();
    return nullptr;
}

WeaponChangePanel* WeaponChangePanel::Build(ShopDataWeapon* item, engine::Node* parent,
                                            Callback closeCallback) {
    (void)item, (void)parent;
    panel_stand_in::Log("WeaponChangePanel", "closed at once, nothing obtained");
    if (closeCallback) closeCallback();
    return nullptr;
}
