/*
 * Lists the columns of one upgrade level: refValue, the coin cost, the fever duration and maxHP,
 * then the mcf_ driving values. All are plain numbers, so no other row type has to be included.
 */
#include "data/tables/motorcycle_attribute_template.h"

std::span<const tables::Column<MotorcycleAttributeTemplate>> MotorcycleAttributeTemplate::Columns() {
    using Row = MotorcycleAttributeTemplate;
    // The array is static because the caller receives only a view of it.
    static constexpr tables::Column<Row> kColumns[] = {
        TABLE_COLUMN(refValue),
        TABLE_COLUMN(upgradeCoinCost),
        TABLE_COLUMN(feverDuration),
        TABLE_COLUMN(maxHP),
        TABLE_COLUMN(mcf_max_motorTorque),
        TABLE_COLUMN(mcf_max_rpm),
        TABLE_COLUMN(mcf_accelerate_max_motorTorque),
        TABLE_COLUMN(mcf_accelerate_max_rpm),
        TABLE_COLUMN(mcf_accelerate_duration),
        TABLE_COLUMN(mcf_accelerate_sprintForce),
        TABLE_COLUMN(mcf_jump_sprintForce),
        TABLE_COLUMN(mcf_bullet_time_velocity),
        TABLE_COLUMN(mcf_idle_drive_rpm),
        TABLE_COLUMN(mcf_max_brakeTorque),
        TABLE_COLUMN(mcf_max_yaw_angle),
        TABLE_COLUMN(mcf_yaw_sensitivity),
        TABLE_COLUMN(mcf_horizontal_sensitivity),
    };
    return kColumns;
}
