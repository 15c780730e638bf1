/*
 * Lists the columns of a vehicle: model, skin, effects, capacity and the ways to obtain it, with
 * references to the skin texture, quality and upgrade rows, whose types the includes complete.
 */
#include "data/tables/motorcycle_template.h"

#include "data/tables/motorcycle_attribute_template.h"
#include "data/tables/quality_template.h"
#include "data/tables/suit_template.h"

std::span<const tables::Column<MotorcycleTemplate>> MotorcycleTemplate::Columns() {
    using Row = MotorcycleTemplate;
    // The two TABLE_SKIPPED entries between unlockLevel and getGemPrice have no field in the
    // struct. The array is static so that the returned span stays valid.
    static constexpr tables::Column<Row> kColumns[] = {
        TABLE_COLUMN(modelPath),
        TABLE_COLUMN(type),
        TABLE_COLUMN(stampBrush),
        TABLE_COLUMN(stampSize),
        TABLE_COLUMN(animatorPath),
        TABLE_COLUMN(playerSkin),
        TABLE_REFERENCE(playerSkinTexture),
        TABLE_COLUMN(needHat),
        TABLE_COLUMN(thumbnail),
        TABLE_COLUMN(icon),
        TABLE_COLUMN(name),
        TABLE_REFERENCE(quality),
        TABLE_COLUMN(accelerateEffect),
        TABLE_COLUMN(tireTrace),
        TABLE_COLUMN(trailEffect),
        TABLE_COLUMN(capacity),
        TABLE_COLUMN(capacityIcon),
        TABLE_COLUMN(capacityDuration),
        TABLE_COLUMN(activityGet),
        TABLE_COLUMN(unlockLevel),
        TABLE_SKIPPED,
        TABLE_SKIPPED,
        TABLE_COLUMN(getGemPrice),
        TABLE_COLUMN(getAdsTimes),
        TABLE_REFERENCE(attribute),
    };
    return kColumns;
}
