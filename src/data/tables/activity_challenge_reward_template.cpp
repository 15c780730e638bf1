/*
 * Describes a challenge reward row to the table code: a vehicle reference and a gem amount, in a
 * static column array.
 */
#include "data/tables/activity_challenge_reward_template.h"

#include "data/tables/motorcycle_template.h"

std::span<const tables::Column<ActivityChallengeRewardTemplate>> ActivityChallengeRewardTemplate::Columns() {
    using Row = ActivityChallengeRewardTemplate;
    static constexpr tables::Column<Row> kColumns[] = {
        TABLE_REFERENCE(motor),
        TABLE_COLUMN(gemReward),
    };
    return kColumns;
}
