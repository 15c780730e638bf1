/*
 * Takes the bar's value from the shown weapon and its upper limit from the loaded configuration.
 */
#include "garage/shop_weapon_item_attribute_panel.h"

#include "data/state/game_manager.h"
#include "data/state/shop_data_weapon.h"
#include "data/tables/constant_template.h"
#include "data/tables/main_template.h"

float ShopWeaponItemAttributePanel::attributeMaxValue() const {
    const MainTemplate* config = GameManager::config;
    return config && config->constant ? config->constant->Weapon_attribute_max : 0.f;
}

float ShopWeaponItemAttributePanel::attributeValue() const {
    // No item, or one that is not a weapon, casts to null and yields 0.
    const auto* item = dynamic_cast<const ShopDataWeapon*>(shopData());
    return item && item->attribute ? static_cast<float>(item->attribute->refValue) : 0.f;
}
