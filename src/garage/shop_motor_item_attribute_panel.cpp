/*
 * Reads the bar's value from the shown motorcycle and its full length from the loaded
 * configuration.
 */
#include "garage/shop_motor_item_attribute_panel.h"

#include "data/state/game_manager.h"
#include "data/state/shop_data_motorcycle.h"
#include "data/tables/constant_template.h"
#include "data/tables/main_template.h"

float ShopMotorItemAttributePanel::attributeMaxValue() const {
    const MainTemplate* config = GameManager::config;
    return config && config->constant ? config->constant->Motor_attribute_max : 0.f;
}

float ShopMotorItemAttributePanel::attributeValue() const {
    // The cast gives null for no item or another kind, so the value is 0.
    const auto* item = dynamic_cast<const ShopDataMotorcycle*>(shopData());
    return item && item->attribute ? static_cast<float>(item->attribute->refValue) : 0.f;
}
