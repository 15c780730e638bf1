/*
 * Maps the weapon table's columns to members of WeaponTemplate. Four are references to other
 * tables, whose headers are included here because weapon_template.h only declares the types.
 */
#include "data/tables/weapon_template.h"

#include "data/tables/quality_template.h"
#include "data/tables/sound_template.h"
#include "data/tables/weapon_attribute_template.h"
#include "data/tables/weapon_motion_template.h"

std::span<const tables::Column<WeaponTemplate>> WeaponTemplate::Columns() {
    using Row = WeaponTemplate;
    // The two TABLE_SKIPPED entries name no member, so the 20 entries describe 18 columns of data.
    static constexpr tables::Column<Row> kColumns[] = {
        TABLE_COLUMN(name),
        TABLE_REFERENCE(quality),
        TABLE_COLUMN(activityGet),
        TABLE_COLUMN(unlockLevel),
        TABLE_SKIPPED,
        TABLE_SKIPPED,
        TABLE_COLUMN(getGemPrice),
        TABLE_COLUMN(getAdsTimes),
        TABLE_COLUMN(modelPath),
        TABLE_COLUMN(icon),
        TABLE_REFERENCE(sound),
        TABLE_REFERENCE(motion),
        TABLE_COLUMN(type),
        TABLE_COLUMN(attackMultipleTargets),
        TABLE_COLUMN(attackBufferTime),
        TABLE_COLUMN(attackEffect),
        TABLE_COLUMN(hitEffect),
        TABLE_COLUMN(hitEffectToHead),
        TABLE_COLUMN(singleHand),
        TABLE_REFERENCE(attribute),
    };
    return kColumns;
}
