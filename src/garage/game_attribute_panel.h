#pragma once
// The home page's strip with the shown weapon and vehicle and their upgrade buttons: the icon, the level,
// the coin price of the next level and whether it is paid with coins or with a rewarded video. A tap
// upgrades by one level; at the top level it proposes the next better item instead. An item lent for
// one race shows the trial note and cannot be upgraded.
//
// The badge shows the balance at the last redraw (a coin change alone does not redraw); a tap decides by
// the balance then. One rewarded video at a time: a watched video's level stands even when the strip
// went meanwhile, and only a live strip reports it and redraws.
#include <functional>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "ui/bound.h"
#include "ui/custom_button.h"
#include "ui/panel_factory.h"

namespace engine {
class Node;
}
class ShopDataMotorcycle;
class ShopDataWeapon;

class GameAttributePanel : public engine::Component {
public:
    static constexpr const char* kLayout = "UI/Prefabs/GameAttributePanel";
    static constexpr float kRiseFrom = -300.f;
    static constexpr float kRiseDuration = 0.6f;

    // The upgraded item, none for the other.
    using LevelUpgrade = std::function<void(ShopDataWeapon*, ShopDataMotorcycle*)>;
    using RecommendWeapon = std::function<void(ShopDataWeapon*)>;
    using RecommendMotor = std::function<void(ShopDataMotorcycle*)>;

    // None, logged, when the layout does not load. Draws nothing until SetData.
    static GameAttributePanel* Create(engine::Node* parent, LevelUpgrade onLevelUpgrade,
                                      RecommendWeapon onRecommendWeapon, RecommendMotor onRecommendMotor) {
        return factory(parent, std::move(onLevelUpgrade), std::move(onRecommendWeapon),
                       std::move(onRecommendMotor));
    }

private:
    static GameAttributePanel* Build(engine::Node* parent, LevelUpgrade onLevelUpgrade,
                                     RecommendWeapon onRecommendWeapon, RecommendMotor onRecommendMotor);

public:
    static inline PanelFactory<GameAttributePanel*(engine::Node*, LevelUpgrade, RecommendWeapon,
                                                   RecommendMotor)>
        factory{&Build};

    void SetData(ShopDataWeapon* weapon, bool isWeaponTrial, ShopDataMotorcycle* motor, bool isMotorTrial);
    // One item replaced; the trial flags stay. While a weapon (or vehicle) is lent for the next race the
    // strip keeps showing the lent one: that is what the race is driven with.
    void SetData(ShopDataWeapon* weapon);
    void SetData(ShopDataMotorcycle* motor);

    void ResetButtons();
    void ResetButtonState(engine::Node* button, const std::string& icon, int price, int level,
                          bool isMaxLevel, bool isTrial);
    // Exactly one of the two is given.
    void Upgrade(ShopDataWeapon* sdw, ShopDataMotorcycle* sdm);
    void OnClickUpgradeWeapon();
    void OnClickUpgradeMotor();

    bool adPending() const { return adPending_; }
    engine::Node* upgradeFingerHint() const { return mUpgradeFingerHint.get(); }

    LevelUpgrade onLevelUpgrade;
    RecommendWeapon onRecommendWeapon;
    RecommendMotor onRecommendMotor;
    ShopDataWeapon* mShopDataWeapon = nullptr;
    ShopDataMotorcycle* mShopDataMotorcycle = nullptr;
    bool mIsWeaponTrial = false;
    bool mIsMotorTrial = false;

    Bound<CustomButton> ccweapon_CustomButton{this, "weapon"};
    Bound<CustomButton> ccmotor_CustomButton{this, "motor"};

protected:
    void Awake() override;

private:
    engine::Weak<engine::Node> mUpgradeFingerHint;
    bool adPending_ = false;
};
