#include "garage/game_attribute_panel.h"

#include "engine/core/node.h"
#include "ui/panel_stand_in.h"

GameAttributePanel* GameAttributePanel::Build(engine::Node* parent, LevelUpgrade onLevelUpgrade,
                                              RecommendWeapon onRecommendWeapon,
                                              RecommendMotor onRecommendMotor) {
    panel_stand_in::Log("GameAttributePanel", "an empty strip that upgrades nothing");
    engine::Node* node = panel_stand_in::MakeNode("GameAttributePanel", parent);
    if (!node) return nullptr;
    auto* panel = node->AddComponent<GameAttributePanel>();
    panel->onLevelUpgrade = std::move(onLevelUpgrade);
    panel->onRecommendWeapon = std::move(onRecommendWeapon);
    panel->onRecommendMotor = std::move(onRecommendMotor);
    return panel;
}

void GameAttributePanel::SetData(ShopDataWeapon* w, bool weaponTrial, ShopDataMotorcycle* m,
                                 bool motorTrial) {
    weapon = w;
    isWeaponTrial = weaponTrial;
    motor = m;
    isMotorTrial = motorTrial;
}

void GameAttributePanel::SetData(ShopDataWeapon* w) {
    weapon = w;
}

void GameAttributePanel::SetData(ShopDataMotorcycle* m) {
    motor = m;
}
