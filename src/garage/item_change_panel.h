#pragma once
// The recommendation of one vehicle or weapon ("UI/Prefabs/ItemChangePanel"): the player may obtain it
// for gems or rewarded videos. When it closes the owner checks whether the item is now owned; the popup
// itself never selects anything.
//
// It is filled once, when the item is set. Short of gems it steps aside (inactive) for the gem offer
// under the scene's "PopupLayer" and comes back with its entrance replayed when that closes. One
// purchase: the popup is closing from the first one on. One rewarded video at a time; a watched video
// counts even when the popup went meanwhile, and only a live popup redraws or closes on it.
#include <functional>
#include <string>

#include "data/state/ads_tag.h"
#include "ui/bound.h"
#include "ui/custom_button.h"
#include "ui/panel_factory.h"
#include "ui/rewarded_popup_panel.h"

namespace engine {
class Node;
class Text;
}  // namespace engine
class ShopData;
class ShopDataMotorcycle;
class ShopDataWeapon;
class ShopTagBox;

class ItemChangePanel : public RewardedPopupPanel {
public:
    using Callback = std::function<void()>;
    static constexpr const char* kLayout = "UI/Prefabs/ItemChangePanel";

    ShopData* shopData() const { return shopData_; }
    // Fills the whole popup; set once by Create.
    void SetShopData(ShopData* item);

    virtual std::string attributeNameKey() const = 0;
    virtual float attributeMaxValue() const = 0;
    virtual float attributeValue() const = 0;
    virtual std::string displayIcon() const = 0;
    virtual std::string descriptionKey() const = 0;
    virtual eAdsTag adsTag() const = 0;

    void OnClickClose();
    void OnClickGemBuy();
    void OnClickAdsBuy();

    ShopTagBox* mShopTagBox = nullptr;

    Bound<engine::Text> cctitle_Text{this, "title"};
    Bound<CustomButton> ccclose_CustomButton{this, "close"};
    Bound<engine::Node> cctagBox{this, "tagBox"};
    Bound<engine::Text> ccdescription_Text{this, "description"};
    Bound<CustomButton> ccGemBuy_CustomButton{this, "GemBuy"};
    Bound<engine::Text> ccgemCount_Text{this, "gemCount"};
    Bound<CustomButton> ccAdsBuy_CustomButton{this, "AdsBuy"};
    Bound<engine::Text> ccadsTimes_Text{this, "adsTimes"};

protected:
    // The layout under parent with a T on its root, closeCallback on its close. Without the layout
    // nothing opens and closeCallback runs at once (logged), so the owner's page comes back.
    template <class T>
    static T* CreateOf(engine::Node* parent, Callback closeCallback) {
        engine::Node* n = InstantiateLayout(parent, T::kName, closeCallback);
        if (!n) return nullptr;
        T* panel = n->AddComponent<T>();
        if (closeCallback) panel->onClose.Subscribe(std::move(closeCallback));
        return panel;
    }
    void Awake() override;
    void OnDestroy() override;

private:
    static engine::Node* InstantiateLayout(engine::Node* parent, const char* variant, const Callback& closed);
    void ShowAdsTimes();

    ShopData* shopData_ = nullptr;
};

class MotorChangePanel : public ItemChangePanel {
public:
    static constexpr const char* kName = "MotorChangePanel";

    static MotorChangePanel* Create(ShopDataMotorcycle* item, engine::Node* parent, Callback closeCallback) {
        return factory(item, parent, std::move(closeCallback));
    }

    std::string attributeNameKey() const override { return "@8001"; }
    float attributeMaxValue() const override;
    float attributeValue() const override;
    std::string displayIcon() const override;
    std::string descriptionKey() const override { return "@2019"; }
    eAdsTag adsTag() const override { return eAdsTag::reward_change_motor; }

private:
    static MotorChangePanel* Build(ShopDataMotorcycle* item, engine::Node* parent, Callback closeCallback);

public:
    static inline PanelFactory<MotorChangePanel*(ShopDataMotorcycle*, engine::Node*, Callback)> factory{
        &Build};
};

class WeaponChangePanel : public ItemChangePanel {
public:
    static constexpr const char* kName = "WeaponChangePanel";

    static WeaponChangePanel* Create(ShopDataWeapon* item, engine::Node* parent, Callback closeCallback) {
        return factory(item, parent, std::move(closeCallback));
    }

    std::string attributeNameKey() const override { return "@7001"; }
    float attributeMaxValue() const override;
    float attributeValue() const override;
    std::string displayIcon() const override;
    std::string descriptionKey() const override { return "@2018"; }
    eAdsTag adsTag() const override { return eAdsTag::reward_change_weapon; }

private:
    static WeaponChangePanel* Build(ShopDataWeapon* item, engine::Node* parent, Callback closeCallback);

public:
    static inline PanelFactory<WeaponChangePanel*(ShopDataWeapon*, engine::Node*, Callback)> factory{&Build};
};
