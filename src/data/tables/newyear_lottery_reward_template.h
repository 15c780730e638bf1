/*
 * Pairs a reward type with a count; an unfilled row is type None with count 0. The lottery row
 * refers to these through smallRewards.
 */
#pragma once
// One small prize of the New-Year lottery.
#include <span>
#include <string>
#include <string_view>

#include "data/tables/table.h"

struct NewyearLotteryRewardTemplate : tables::Table<NewyearLotteryRewardTemplate> {
    static constexpr std::string_view kName = "NewyearLotteryRewardTemplate";
    static std::span<const tables::Column<NewyearLotteryRewardTemplate>> Columns();

    NewyearRewardType type = NewyearRewardType::None;
    int count = 0;
};
