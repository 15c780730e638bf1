/*
 * Lists the event's columns: references to the small prizes, the vehicle and the theme, and
 * numbers for gems, attempts, cooldown and lottery times. The includes complete the three
 * forward-declared row types.
 */
#include "data/tables/newyear_lottery_template.h"

#include "data/tables/motorcycle_template.h"
#include "data/tables/newyear_lottery_reward_template.h"
#include "data/tables/theme_template.h"

std::span<const tables::Column<NewyearLotteryTemplate>> NewyearLotteryTemplate::Columns() {
    using Row = NewyearLotteryTemplate;
    static constexpr tables::Column<Row> kColumns[] = {
        TABLE_REFERENCE(smallRewards),   TABLE_REFERENCE(motor),          TABLE_COLUMN(gemReward),
        TABLE_COLUMN(maxChallengeTimes), TABLE_COLUMN(challengeCooldown), TABLE_COLUMN(lotteryTimes),
        TABLE_REFERENCE(theme),
    };
    return kColumns;
}
