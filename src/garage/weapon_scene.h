#pragma once
// The weapon garage scene. Only what the race needs of it so far: the scene's name and the item it
// opens on, set before the switch.
class ShopDataWeapon;

class WeaponScene {
public:
    static constexpr const char* kSceneName = "WeaponScene";
    static inline ShopDataWeapon* selected = nullptr;
};
