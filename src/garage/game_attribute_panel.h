#pragma once
// The home page's strip with the selected weapon and vehicle and their upgrade buttons (coins, or a
// rewarded video when the coins do not suffice). A trial item shows its trial text and cannot be
// upgraded; an item at its top level offers the recommended one instead.
#include <functional>

#include "ui/panel_factory.h"
#include "ui/popup_panel.h"

namespace engine {
class Node;
}
class ShopDataMotorcycle;
class ShopDataWeapon;

class GameAttributePanel : public PopupPanel {
public:
    static constexpr const char* kLayout = "UI/Prefabs/GameAttributePanel";

    // The upgraded item, none for the other.
    using LevelUpgrade = std::function<void(ShopDataWeapon*, ShopDataMotorcycle*)>;
    using RecommendWeapon = std::function<void(ShopDataWeapon*)>;
    using RecommendMotor = std::function<void(ShopDataMotorcycle*)>;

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
    // One item replaced; the trial flags stay.
    void SetData(ShopDataWeapon* weapon);
    void SetData(ShopDataMotorcycle* motor);

    LevelUpgrade onLevelUpgrade;
    RecommendWeapon onRecommendWeapon;
    RecommendMotor onRecommendMotor;
    ShopDataWeapon* weapon = nullptr;
    ShopDataMotorcycle* motor = nullptr;
    bool isWeaponTrial = false;
    bool isMotorTrial = false;
};
