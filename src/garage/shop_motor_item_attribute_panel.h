#pragma once
// The motorcycle garage's item panel: top speed against the configured maximum, the vehicle ad
// placements and the events text.
#include "garage/shop_item_attribute_panel.h"

class ShopMotorItemAttributePanel : public ShopItemAttributePanel {
public:
    static ShopMotorItemAttributePanel* Create(engine::Node* parent) {
        return ShopItemAttributePanel::Create<ShopMotorItemAttributePanel>(parent);
    }
    std::string attributeNameKey() const override { return "@8001"; }
    float attributeMaxValue() const override;
    float attributeValue() const override;
    eAdsTag buyAdsTag() const override { return eAdsTag::reward_shop_motor; }
    eAdsTag upgradeAdsTag() const override { return eAdsTag::reward_shop_motor_upgrade; }
    std::string activityDescriptionKey() const override { return "@7034"; }
};
