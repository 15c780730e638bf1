/*
 * Maps a rival's row to columns: a name, equipment with levels, then the distances, scales and
 * chances of its behaviour. Vehicle, weapon and hat are references into other tables, so their
 * headers are included for the full types.
 */
#include "data/tables/ai_template.h"

#include "data/tables/hat_template.h"
#include "data/tables/motorcycle_template.h"
#include "data/tables/weapon_template.h"

std::span<const tables::Column<AITemplate>> AITemplate::Columns() {
    using Row = AITemplate;
    static constexpr tables::Column<Row> kColumns[] = {
        TABLE_COLUMN(name),
        TABLE_REFERENCE(motor),
        TABLE_COLUMN(motorLevel),
        TABLE_REFERENCE(weapon),
        TABLE_COLUMN(weaponLevel),
        TABLE_REFERENCE(hat),
        TABLE_COLUMN(waitingDistance),
        TABLE_COLUMN(hurtToBeatBack),
        TABLE_COLUMN(attackPossibility),
        TABLE_COLUMN(radarCastDistance),
        TABLE_COLUMN(speedScale),
        TABLE_COLUMN(idlingScale),
        TABLE_COLUMN(sprintScale),
        TABLE_COLUMN(pursuitWidth),
        TABLE_COLUMN(pursuitDistance),
    };
    return kColumns;
}
