/*
 * Ties a challenge row to its rewards and its theme; the includes complete the row types that the
 * header only forward-declares.
 */
#include "data/tables/activity_challenge_template.h"

#include "data/tables/activity_challenge_reward_template.h"
#include "data/tables/theme_template.h"

std::span<const tables::Column<ActivityChallengeTemplate>> ActivityChallengeTemplate::Columns() {
    using Row = ActivityChallengeTemplate;
    static constexpr tables::Column<Row> kColumns[] = {
        TABLE_REFERENCE(rewards),
        TABLE_REFERENCE(theme),
    };
    return kColumns;
}
