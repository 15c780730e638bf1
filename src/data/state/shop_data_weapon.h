#pragma once
// A weapon of the shop: a WeaponTemplate row and its upgrade level, the kind's watched-ad counter under
// "weaponWatchAdsTimes".
#include "data/state/shop_data_genericity.h"
#include "data/tables/weapon_attribute_template.h"
#include "data/tables/weapon_template.h"

class ShopDataWeapon : public ShopDataGenericity<WeaponTemplate, WeaponAttributeTemplate> {
public:
    // Made by ShopManager only; row is never null.
    ShopDataWeapon(WeaponTemplate* row, int index) : ShopDataGenericity(ItemType::weapon, row, index) {}

    ItemType type() const override { return ItemType::weapon; }
};
