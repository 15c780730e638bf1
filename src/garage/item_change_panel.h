#pragma once
// The recommendation of one vehicle or weapon ("UI/Prefabs/ItemChangePanel"): the player may obtain it
// for gems or rewarded videos. When it closes the owner checks whether the item is now owned.
#include <functional>

#include "ui/panel_factory.h"
#include "ui/popup_panel.h"

namespace engine {
class Node;
}
class ShopDataMotorcycle;
class ShopDataWeapon;

class MotorChangePanel : public PopupPanel {
public:
    using Callback = std::function<void()>;
    static constexpr const char* kLayout = "UI/Prefabs/ItemChangePanel";

    static MotorChangePanel* Create(ShopDataMotorcycle* item, engine::Node* parent, Callback closeCallback) {
        return factory(item, parent, std::move(closeCallback));
    }

private:
    static MotorChangePanel* Build(ShopDataMotorcycle* item, engine::Node* parent, Callback closeCallback);

public:
    static inline PanelFactory<MotorChangePanel*(ShopDataMotorcycle*, engine::Node*, Callback)> factory{
        &Build};
};

class WeaponChangePanel : public PopupPanel {
public:
    using Callback = std::function<void()>;
    static constexpr const char* kLayout = "UI/Prefabs/ItemChangePanel";

    static WeaponChangePanel* Create(ShopDataWeapon* item, engine::Node* parent, Callback closeCallback) {
        return factory(item, parent, std::move(closeCallback));
    }

private:
    static WeaponChangePanel* Build(ShopDataWeapon* item, engine::Node* parent, Callback closeCallback);

public:
    static inline PanelFactory<WeaponChangePanel*(ShopDataWeapon*, engine::Node*, Callback)> factory{&Build};
};
