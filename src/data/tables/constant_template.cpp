/*
 * Lists the columns of the global tuning row: starting amounts and the Home_ opening levels, then
 * the race, bullet-time, sensitivity and attribute limits. The TABLE_SKIPPED entry after the Home_
 * group has no field in the struct.
 */
#include "data/tables/constant_template.h"

std::span<const tables::Column<ConstantTemplate>> ConstantTemplate::Columns() {
    using Row = ConstantTemplate;
    // Static storage keeps the array alive after Columns returns; the span holds only a pointer
    // and a length, so a plain local array would leave it dangling.
    static constexpr tables::Column<Row> kColumns[] = {
        TABLE_COLUMN(initialGem),
        TABLE_COLUMN(initialCoin),
        TABLE_COLUMN(authenticationGem),
        TABLE_COLUMN(Home_Shield_OpenLevel),
        TABLE_COLUMN(Home_AttributePanel_OpenLevel),
        TABLE_COLUMN(Home_Weapon_OpenLevel),
        TABLE_COLUMN(Home_Motor_OpenLevel),
        TABLE_COLUMN(Home_Task_OpenLevel),
        TABLE_COLUMN(Home_Signin_OpenLevel),
        TABLE_COLUMN(Home_Exchange_OpenLevel),
        TABLE_COLUMN(Home_Challenge_OpenLevel),
        TABLE_COLUMN(Home_Newyear_OpenLevel),
        TABLE_SKIPPED,
        TABLE_COLUMN(Motorcycle_BrokenEffect_HP_Ratio),
        TABLE_COLUMN(Pursuit_Range),
        TABLE_COLUMN(DefeatPlayerCoinReward),
        TABLE_COLUMN(BulletTime_GemReward),
        TABLE_COLUMN(BulletTime_duration),
        TABLE_COLUMN(BulletTime_timeScale),
        TABLE_COLUMN(Sensitivity_min),
        TABLE_COLUMN(Sensitivity_max),
        TABLE_COLUMN(Motor_attribute_max),
        TABLE_COLUMN(Weapon_attribute_max),
    };
    return kColumns;
}
