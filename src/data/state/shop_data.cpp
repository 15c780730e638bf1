#include "data/state/shop_data.h"

#include <nlohmann/json.hpp>

#include "data/state/composite_format.h"
#include "data/state/game_manager.h"
#include "data/state/game_platform.h"
#include "data/state/theme_manager.h"
#include "data/tables/quality_template.h"
#include "engine/core/log.h"

std::string_view ShopData::ItemTypeName(ItemType type) {
    return type == ItemType::motor ? "motor" : "weapon";
}

ShopData::ShopData(ItemType kind, const Source& row, int index)
    : index(index),
      id(std::string(ItemTypeName(kind)) + std::string(row.key)),
      key(row.key),
      quality(row.quality),
      activityGet(row.activityGet),
      unlockLevel(row.unlockLevel),
      getGemPrice(row.getGemPrice),
      getAdsTimes(row.getAdsTimes),
      maxLevel(row.attributeCount),
      kind_(kind) {
    PlayerStore store = GameManager::store();
    if (maxLevel < 1) {
        // No upgrade level to stand on: the item reads level 1 with no attribute and never levels up.
        LOG_ERROR("shop") << "item '" << id << "' has no attribute rows; it stays at level 1";
        level = 1;
    } else {
        level = std::clamp(store.GetInt(id + "level", 1), 1, maxLevel);
    }

    if (GameManager::platform().channel() == "android_pure")
        getted = true;
    else if (getGemPrice == 0 && getAdsTimes == 0)
        getted = true;
    else
        getted = store.GetInt(id, 0) == 1;
}

std::string ShopData::watchAdsKey() const {
    return std::string(ItemTypeName(kind_)) + "WatchAdsTimes";
}

bool ShopData::unlock() const {
    const ThemeManager* campaign = ThemeManager::Instance();
    return (campaign ? campaign->playTimes : 0) >= unlockLevel;
}

bool ShopData::isMaxLevel() const {
    return level == maxLevel;
}

void ShopData::MarkGetted() {
    GameManager::store().PutInt(id, 1);
    getted = true;
}

void ShopData::AnnounceGetted(std::string_view method) {
    onGetted.Raise(this, method);
    GameManager::TrackGetEqu(ItemTypeName(kind_), key, quality, method);
}

void ShopData::Get(std::string_view method) {
    MarkGetted();
    GameManager::store().Save();
    AnnounceGetted(method);
}

void ShopData::Upgrade(std::string_view site) {
    // At or past the top (an item without attribute rows has maxLevel 0) there is nothing to reach.
    if (level >= maxLevel) return;
    ++level;
    GameManager::store().SetInt(id + "level", level);
    OnLevelUpdate();
    onUpgraded.Raise(this);
    GameManager::TrackParams p = GameManager::TrackParams::object();
    p["type"] = "upgrade";
    p["equ_id"] = key;
    p["equ_position"] = ItemTypeName(kind_);
    p["equ_qua"] = quality ? quality->level : 0;
    p["equ_lev"] = level;
    p["site"] = site;
    GameManager::Track("gt_equ_growup", std::move(p));
}

void ShopData::WatchAds() {
    // Saved after the raise: ShopManager grants from onWatchAds and its save carries the new count with
    // the grants, so a kill cannot keep the count and lose the items it paid for.
    PutWatchAdsTimes(watchAdsTimes() + 1);
    onWatchAds.Raise();
    GameManager::store().Save();
}

std::string ShopData::NameWith(std::string_view nameKey, const std::string& levelText) {
    return CompositeFormat("{0}<size=32> ({1})</size>", {GameManager::GetText(nameKey), levelText});
}
