#pragma once
// Global tuning values; the active row is the one the active main row refers to.
#include <span>
#include <string>
#include <string_view>

#include "data/tables/table.h"

struct ConstantTemplate : tables::Table<ConstantTemplate> {
    static constexpr std::string_view kName = "ConstantTemplate";
    static std::span<const tables::Column<ConstantTemplate>> Columns();

    int initialGem = 0;
    int initialCoin = 0;
    int authenticationGem = 0;      // not read
    int Home_Shield_OpenLevel = 0;  // not read
    int Home_AttributePanel_OpenLevel = 0;
    int Home_Weapon_OpenLevel = 0;
    int Home_Motor_OpenLevel = 0;
    int Home_Task_OpenLevel = 0;
    int Home_Signin_OpenLevel = 0;
    int Home_Exchange_OpenLevel = 0;
    int Home_Challenge_OpenLevel = 0;
    int Home_Newyear_OpenLevel = 0;
    float Motorcycle_BrokenEffect_HP_Ratio = 0.f;
    float Pursuit_Range = 0.f;  // a fraction of the track length
    int DefeatPlayerCoinReward = 0;
    int BulletTime_GemReward = 0;
    float BulletTime_duration = 0.f;
    float BulletTime_timeScale = 0.f;
    float Sensitivity_min = 0.f;
    float Sensitivity_max = 0.f;
    float Motor_attribute_max = 0.f;
    float Weapon_attribute_max = 0.f;
};
