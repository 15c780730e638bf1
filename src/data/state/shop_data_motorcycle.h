#pragma once
// A vehicle of the shop: a MotorcycleTemplate row and its upgrade level, the kind's watched-ad counter
// under "motorWatchAdsTimes".
#include "data/state/shop_data_genericity.h"
#include "data/tables/motorcycle_attribute_template.h"
#include "data/tables/motorcycle_template.h"

class ShopDataMotorcycle : public ShopDataGenericity<MotorcycleTemplate, MotorcycleAttributeTemplate> {
public:
    // Made by ShopManager only; row is never null.
    ShopDataMotorcycle(MotorcycleTemplate* row, int index)
        : ShopDataGenericity(ItemType::motor, row, index) {}

    ItemType type() const override { return ItemType::motor; }
};
