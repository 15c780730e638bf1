/*
 * Stores the numbers of one vehicle at one upgrade level. The level itself is not a field:
 * MotorcycleTemplate keeps these rows in attributeList, and the place in that list decides the
 * level.
 */
#pragma once
// One upgrade level of a vehicle; the mcf_ values go one for one into the vehicle.
#include <span>
#include <string>
#include <string_view>

#include "data/tables/table.h"

struct MotorcycleAttributeTemplate : tables::Table<MotorcycleAttributeTemplate> {
    static constexpr std::string_view kName = "MotorcycleAttributeTemplate";
    static std::span<const tables::Column<MotorcycleAttributeTemplate>> Columns();

    int refValue = 0;
    int upgradeCoinCost = 0;
    float feverDuration = 0.f;
    int maxHP = 0;
    float mcf_max_motorTorque = 0.f;
    float mcf_max_rpm = 0.f;
    // The accelerate pair is separate from mcf_max_motorTorque and mcf_max_rpm, so changing one
    // pair leaves the other as it is.
    float mcf_accelerate_max_motorTorque = 0.f;
    float mcf_accelerate_max_rpm = 0.f;
    float mcf_accelerate_duration = 0.f;
    float mcf_accelerate_sprintForce = 0.f;
    float mcf_jump_sprintForce = 0.f;
    float mcf_bullet_time_velocity = 0.f;
    float mcf_idle_drive_rpm = 0.f;
    float mcf_max_brakeTorque = 0.f;
    float mcf_max_yaw_angle = 0.f;
    float mcf_yaw_sensitivity = 0.f;
    float mcf_horizontal_sensitivity = 0.f;
};
