#pragma once
// The weapon garage's item panel: attack against the configured maximum, the weapon ad placements and
// the exchange text.
#include "garage/shop_item_attribute_panel.h"

class ShopWeaponItemAttributePanel : public ShopItemAttributePanel {
public:
    static ShopWeaponItemAttributePanel* Create(engine::Node* parent) {
        return ShopItemAttributePanel::Create<ShopWeaponItemAttributePanel>(parent);
    }
    std::string attributeNameKey() const override { return "@7001"; }
    float attributeMaxValue() const override;
    float attributeValue() const override;
    eAdsTag buyAdsTag() const override { return eAdsTag::reward_shop_weapon; }
    eAdsTag upgradeAdsTag() const override { return eAdsTag::reward_shop_weapon_upgrade; }
    std::string activityDescriptionKey() const override { return "@7033"; }
};
