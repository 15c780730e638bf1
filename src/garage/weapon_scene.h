#pragma once
// The weapon garage: the player's weapons in table order, one model at a time, melee weapons growing
// in and spinning under "WeaponRoot", guns with a flash under "GunRoot", both roots bobbing. Nothing
// moves while the finger drags; a swipe of more than 128 canvas units steps once and ticks, even at the
// ends of the list where it has nowhere to go. Callers leave the weapon to show first in `selected`:
//
//   WeaponScene::selected = weapon;  // or none: the equipped one
//   LoadingScene::GotoScene(WeaponScene::kSceneName, "LoadingScene");
#include <string_view>

#include "engine/core/object.h"
#include "engine/core/process_reset.h"
#include "garage/garage_scene.h"

class ShopDataWeapon;
class ShopWeaponItemAttributePanel;

class WeaponScene : public GarageScene {
public:
    static constexpr const char* kSceneName = "WeaponScene";
    static constexpr std::string_view kLastEnterDaysKey = "weaponscene_lastenterdays";
    // A weapon row without a model shows this one.
    static constexpr const char* kPlaceholderModel = "Entities/Dress/Weapon/shoes";
    // Canvas units a swipe must pass (strictly) to step.
    static constexpr float kSwipeStep = 128.f;

    // The weapon to show first, taken (and set back to none) when the garage opens. It points into
    // ShopManager's lists, which the process reset drops, so the reset drops it too.
    static inline engine::ProcessStatic<ShopDataWeapon*> selected{nullptr};
    // The day number of the last visit (0: never).
    static int lastEnterDays();

    Page page() const override { return Page::WeaponScene; }

    void OnTouchScreenBegin(Data& data) override;
    void OnDragScreen(Data& data) override;
    void ResetWeapon();

    engine::Node* weaponObject() const { return mLastWeaponObject.get(); }
    ShopWeaponItemAttributePanel* mShopWeaponItemAttributePanel = nullptr;

protected:
    int ItemCount() const override;
    ShopData* ItemAt(int index) const override;
    ShopData* TakeFirstItem() override;
    ShopItemAttributePanel* CreateItemPanel(engine::Node* parent) override;
    void ShowSelected() override { ResetWeapon(); }
    void Equip(ShopData* item) override;
    void PlayUpgradeEffect() override;
    std::string_view visitDayKey() const override { return kLastEnterDaysKey; }
    void OnCreated() override;
    void Awake() override;

private:
    engine::Weak<engine::Node> mLastWeaponObject;
    engine::Weak<engine::Node> mWeaponRoot;
    engine::Weak<engine::Node> mGunRoot;
    engine::Weak<engine::Node> mUpgradeEffectRoot;
};
