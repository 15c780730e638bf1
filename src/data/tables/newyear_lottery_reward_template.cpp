/*
 * Lists the two columns of a small lottery prize, the reward type and its count.
 */
#include "data/tables/newyear_lottery_reward_template.h"

std::span<const tables::Column<NewyearLotteryRewardTemplate>> NewyearLotteryRewardTemplate::Columns() {
    using Row = NewyearLotteryRewardTemplate;
    static constexpr tables::Column<Row> kColumns[] = {
        TABLE_COLUMN(type),
        TABLE_COLUMN(count),
    };
    return kColumns;
}
