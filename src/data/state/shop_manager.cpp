/*
 * Builds the vehicle and weapon items of the active configuration, restores one selection per
 * kind, and picks items to sell, recommend, lend or grant. Items must be built before a selection
 * is restored, because the stored key is looked up among them and checked for ownership. A watched
 * ad raises the item's onWatchAds, which leads through the manager to GrantByAds with the counter
 * shared by that kind. Both kinds run through the same templates and differ in their lists, keys
 * and counters.
 */
#include "data/state/shop_manager.h"

#include "data/tables/main_template.h"
#include "engine/core/log.h"
#include "engine/core/random.h"

namespace {

constexpr const char* kSelectedMotorcycleKey = "selected_motorcycle_key";
constexpr const char* kSelectedWeaponKey = "selected_weapon_key";
constexpr const char* kTrialWeaponIndexKey = "__trialWeaponIndex__";

// One item per row of the list, in its order; a row the tables could not find, or a key listed twice,
// is logged and left out, so positions, keys and items stay one to one.
template <class Item, class Row>
void Build(const std::vector<Row*>& rows, const char* listName, std::vector<std::unique_ptr<ShopData>>& owner,
           std::vector<Item*>& items, std::map<std::string, Item*, std::less<>>& dic,
           void (ShopManager::*onWatchAds)(), ShopManager* manager) {
    for (Row* row : rows) {
        if (!row) {
            LOG_ERROR("shop") << listName << " names a row that is not in the tables; it is left out";
            continue;
        }
        if (dic.count(row->key)) {
            LOG_ERROR("shop") << listName << " lists '" << row->key << "' twice; the second is left out";
            continue;
        }
        // The index is the position among the items kept, not the row number: rows A, missing, B
        // give A index 0 and B index 1. AfterSelected relies on this.
        auto item = std::make_unique<Item>(row, static_cast<int>(items.size()));
        // Each item of a list leads to the same handler, so an ad watched for one checks the whole
        // list for grants.
        item->onWatchAds.Subscribe([manager, onWatchAds] { (manager->*onWatchAds)(); }, manager);
        items.push_back(item.get());
        dic.emplace(row->key, item.get());
        // Ownership moves last: item is empty afterwards, while the raw pointers taken above stay
        // valid because the object itself does not move.
        owner.push_back(std::move(item));
    }
    if (items.empty()) LOG_ERROR("shop") << listName << " of the active configuration holds no item";
}

// The stored selection when it names an owned item; none sends the caller to the first item.
template <class Item>
Item* StoredSelection(const std::map<std::string, Item*, std::less<>>& dic, const char* key) {
    const std::string stored = GameManager::store().GetString(key, "");
    auto it = dic.find(stored);
    if (it != dic.end() && it->second->getted) return it->second;
    // Nothing stored is a first start; anything else is a selection the player loses, so it is said.
    if (!stored.empty())
        LOG_WARN("shop") << "the stored " << key << " '" << stored << "' "
                         << (it == dic.end() ? "names no item of the shop" : "is not owned")
                         << "; the first item is selected instead";
    // The unusable key is not cleared here; the constructor overwrites it when it selects the
    // first item.
    return nullptr;
}

// Not owned, unlocked and not reserved for events: an item the shop may offer.
bool Offerable(const ShopData& item) {
    return !item.getted && item.unlock() && !item.activityGet;
}

// The first affordable item in list order, not the cheapest: with 500 gems and offerable items at
// 600, 300 and 200, the one at 300 is returned.
template <class Item>
Item* Purchasable(const std::vector<Item*>& items) {
    const int gems = GameManager::gem();
    for (Item* item : items)
        if (Offerable(*item) && item->getGemPrice > 0 && gems >= item->getGemPrice) return item;
    return nullptr;
}

// Starts just behind the selection and does not wrap: index 2 selected begins at 3, and the last
// item selected gives an empty list. Without a selection the whole list is searched.
template <class Item>
std::vector<Item*> AfterSelected(const std::vector<Item*>& items, const Item* selected) {
    std::vector<Item*> out;
    for (size_t i = selected ? static_cast<size_t>(selected->index) + 1 : 0; i < items.size(); ++i)
        if (Offerable(*items[i])) out.push_back(items[i]);
    return out;
}

template <class Item>
Item* RandomAfterSelected(const std::vector<Item*>& items, const Item* selected) {
    const std::vector<Item*> candidates = AfterSelected(items, selected);
    // An empty list has no valid index to draw, so it must be caught before the random pick.
    if (candidates.empty()) return nullptr;
    return candidates[static_cast<size_t>(
        GameManager::random().Range(0, static_cast<int>(candidates.size())))];
}

}  // namespace

// Marks every reached item owned, saves them together (with the count the watched ad has just put in
// the store), then announces each.
template <class Item>
void ShopManager::GrantByAds(const std::vector<Item*>& items, int watched) {
    std::vector<Item*> granted;
    for (Item* item : items) {
        // The count is compared with at least, not equal, and is not spent by a grant: at 3
        // watched ads, items asking for 2 and 3 are both granted if not yet owned, and one asking
        // for 5 waits. The unlock level plays no part here, unlike in Offerable.
        if (item->getted || item->activityGet || item->getAdsTimes <= 0 || watched < item->getAdsTimes)
            continue;
        item->MarkGetted();
        granted.push_back(item);
    }
    // With nothing granted the new count is not saved here; ShopData::WatchAds saves it once the
    // event returns.
    if (granted.empty()) return;
    GameManager::store().Save();
    // A second loop, so a handler of the first item's onGetted already sees the later ones as
    // owned.
    for (Item* item : granted)
        item->AnnounceGetted("ad");
}

ShopManager::ShopManager() {
    const MainTemplate* config = GameManager::config;
    // Named empty lists give the conditional below a vector to refer to without a configuration;
    // Build then logs that the list holds no item.
    static const std::vector<MotorcycleTemplate*> noMotorcycles;
    static const std::vector<WeaponTemplate*> noWeapons;
    Build(config ? config->Shop_MotorcycleList : noMotorcycles, "Shop_MotorcycleList", items_, motorcycles,
          motorcycleDic, &ShopManager::OnWatchMotorAds, this);
    if (ShopDataMotorcycle* stored = StoredSelection(motorcycleDic, kSelectedMotorcycleKey))
        selectedMotorcycle_ = stored;
    else if (!motorcycles.empty())
        SetSelectedMotorcycle(motorcycles.front());

    Build(config ? config->Shop_WeaponList : noWeapons, "Shop_WeaponList", items_, weapons, weaponDic,
          &ShopManager::OnWatchWeaponAds, this);
    if (ShopDataWeapon* stored = StoredSelection(weaponDic, kSelectedWeaponKey))
        selectedWeapon_ = stored;
    else if (!weapons.empty())
        SetSelectedWeapon(weapons.front());
}

// Ownership is not checked here, so callers should pass an owned item of this manager:
// StoredSelection drops one that is not owned at the next construction.
void ShopManager::SetSelectedMotorcycle(ShopDataMotorcycle* item) {
    if (!item) {
        LOG_ERROR("shop") << "selecting no vehicle is refused; the selection stays";
        return;
    }
    selectedMotorcycle_ = item;
    GameManager::store().SetString(kSelectedMotorcycleKey, item->key);
}

void ShopManager::SetSelectedWeapon(ShopDataWeapon* item) {
    if (!item) {
        LOG_ERROR("shop") << "selecting no weapon is refused; the selection stays";
        return;
    }
    selectedWeapon_ = item;
    GameManager::store().SetString(kSelectedWeaponKey, item->key);
}

ShopDataMotorcycle* ShopManager::purchasableMotorcycle() const {
    return Purchasable(motorcycles);
}

ShopDataWeapon* ShopManager::purchasableWeapon() const {
    return Purchasable(weapons);
}

// Always the nearest offerable item behind the selection, whereas trialMotor draws among all of
// them.
ShopDataMotorcycle* ShopManager::recommendMotor() const {
    const auto after = AfterSelected(motorcycles, selectedMotorcycle_);
    return after.empty() ? nullptr : after.front();
}

ShopDataWeapon* ShopManager::recommendWeapon() const {
    const auto after = AfterSelected(weapons, selectedWeapon_);
    return after.empty() ? nullptr : after.front();
}

ShopDataMotorcycle* ShopManager::trialMotor() const {
    return RandomAfterSelected(motorcycles, selectedMotorcycle_);
}

// The configured list goes first: with two entries, index 0 or 1 names the weapon and 2 falls
// through to a random one. An entry that is owned or still locked falls through as well, without a
// log line.
ShopDataWeapon* ShopManager::trialWeapon() const {
    const int t = trialWeaponIndex();
    const MainTemplate* config = GameManager::config;
    if (config && t >= 0 && t < static_cast<int>(config->TrialWeaponList.size())) {
        const WeaponTemplate* row = config->TrialWeaponList[static_cast<size_t>(t)];
        auto it = row ? weaponDic.find(row->key) : weaponDic.end();
        if (it == weaponDic.end()) {
            LOG_ERROR("shop") << "trial weapon " << t << " ('" << (row ? row->key : std::string("?"))
                              << "') is not in Shop_WeaponList; lending one of the shop's weapons instead";
        } else if (!it->second->getted && it->second->unlock()) {
            return it->second;
        }
    }
    return RandomAfterSelected(weapons, selectedWeapon_);
}

int ShopManager::trialWeaponIndex() const {
    return GameManager::store().GetInt(kTrialWeaponIndexKey, 0);
}

// No range check: an index outside TrialWeaponList is stored too and makes trialWeapon() draw at
// random.
void ShopManager::SetTrialWeaponIndex(int value) {
    GameManager::store().SetInt(kTrialWeaponIndexKey, value);
}

// WatchAds raises the counter in memory before the event, so the value read here includes the ad
// just watched: the fifth ad arrives as 5.
void ShopManager::OnWatchMotorAds() {
    GrantByAds(motorcycles, ShopDataMotorcycle::sWatchAdsTimes);
}

void ShopManager::OnWatchWeaponAds() {
    GrantByAds(weapons, ShopDataWeapon::sWatchAdsTimes);
}
