#pragma once
// The layer between ShopData and the two item kinds: the item's table row (template_) and the attribute
// row of its level (attribute), and the watched-ad counter of the kind. The counter is one static per
// kind (one per instantiation), reloaded from the store by every construction.
#include <string>

#include "data/state/game_manager.h"
#include "data/state/shop_data.h"

template <class Template, class Attribute>
class ShopDataGenericity : public ShopData {
public:
    static inline int sWatchAdsTimes = 0;

    // `template` in the tables' words.
    Template* template_ = nullptr;
    Attribute* attribute = nullptr;

    int watchAdsTimes() const override { return sWatchAdsTimes; }
    void SetWatchAdsTimes(int value) override {
        PutWatchAdsTimes(value);
        GameManager::store().Save();
    }
    int upgradeCoinCost() const override { return attribute ? attribute->upgradeCoinCost : 0; }
    void OnLevelUpdate() override { attribute = AttributeAt(template_->attributeList, level); }
    std::string name() const override {
        return isMaxLevel() ? nameMax() : NameWith(template_->name, GameManager::GetText("@2014", {level}));
    }
    std::string nameMax() const override { return NameWith(template_->name, GameManager::GetText("@2013")); }

protected:
    ShopDataGenericity(ItemType kind, Template* row, int index)
        : ShopData(kind, SourceOf(*row), index), template_(row) {
        OnLevelUpdate();
        sWatchAdsTimes = GameManager::store().GetInt(watchAdsKey(), 0);
    }

    void PutWatchAdsTimes(int value) override {
        sWatchAdsTimes = value;
        GameManager::store().PutInt(watchAdsKey(), value);
    }

private:
    static Source SourceOf(const Template& row) {
        return Source{row.key,
                      row.quality,
                      row.activityGet,
                      row.unlockLevel,
                      row.getGemPrice,
                      row.getAdsTimes,
                      static_cast<int>(row.attributeList.size())};
    }
};
