#pragma once
// The player's gear: one item per vehicle and weapon of the active configuration, in garage order (the
// order of Shop_MotorcycleList and Shop_WeaponList), the item in use of each kind, and the queries that
// pick one to offer: the first the player can buy now, one to lend for a trial race, the next one to
// recommend. Watched ads turn into granted items here. Made on first access after GameManager::Init.
//
// Items obtainable only through events (activityGet) are never offered: not purchasable, not granted
// by watched ads, not recommended, not lent (a configured trial weapon excepted).
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "data/state/game_singleton.h"
#include "data/state/shop_data_motorcycle.h"
#include "data/state/shop_data_weapon.h"

class ShopManager {
public:
    static inline GameSingleton<ShopManager> sInstance{"ShopManager"};
    // None, logged, before GameManager::Init.
    static ShopManager* Instance() { return sInstance.Get(); }

    ShopManager();
    ShopManager(const ShopManager&) = delete;
    ShopManager& operator=(const ShopManager&) = delete;

    std::vector<ShopDataMotorcycle*> motorcycles;
    std::map<std::string, ShopDataMotorcycle*, std::less<>> motorcycleDic;
    std::vector<ShopDataWeapon*> weapons;
    std::map<std::string, ShopDataWeapon*, std::less<>> weaponDic;

    // The items in use; none only when the configuration lists no item of the kind.
    ShopDataMotorcycle* selectedMotorcycle() const { return selectedMotorcycle_; }
    ShopDataWeapon* selectedWeapon() const { return selectedWeapon_; }
    // Stores the item's key ("selected_motorcycle_key", "selected_weapon_key"). Owning is the caller's
    // test; none is refused.
    void SetSelectedMotorcycle(ShopDataMotorcycle* item);
    void SetSelectedWeapon(ShopDataWeapon* item);

    // The first item not owned, unlocked, priced in gems and covered by the gem balance.
    ShopDataMotorcycle* purchasableMotorcycle() const;
    ShopDataWeapon* purchasableWeapon() const;
    // The first item after the one in use that is not owned and is unlocked.
    ShopDataMotorcycle* recommendMotor() const;
    ShopDataWeapon* recommendWeapon() const;
    // One of the items after the one in use that are not owned and are unlocked, drawn from
    // GameManager::random(); for weapons the configured trial weapon at trialWeaponIndex comes first
    // while it is not owned and is unlocked.
    ShopDataMotorcycle* trialMotor() const;
    ShopDataWeapon* trialWeapon() const;

    // Position in TrialWeaponList of the next configured trial weapon ("__trialWeaponIndex__"); the race
    // scene raises it for each one it lends.
    int trialWeaponIndex() const;
    void SetTrialWeaponIndex(int value);

    // Handlers of the items' onWatchAds: every item of the kind whose ad count the shared counter has
    // reached is granted with "ad".
    void OnWatchMotorAds();
    void OnWatchWeaponAds();

private:
    template <class Item>
    static void GrantByAds(const std::vector<Item*>& items, int watched);

    std::vector<std::unique_ptr<ShopData>> items_;
    ShopDataMotorcycle* selectedMotorcycle_ = nullptr;
    ShopDataWeapon* selectedWeapon_ = nullptr;
};
