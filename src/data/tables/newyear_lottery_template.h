/*
 * Gathers the event's settings in one row: the limit on attempts and their cooldown, the lottery
 * times, a gem reward and links to the prizes, vehicle and theme. Attempts used or time left have
 * no field here.
 */
#pragma once
// The New-Year event: attempts, lottery and prize.
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "data/tables/table.h"

struct MotorcycleTemplate;
struct NewyearLotteryRewardTemplate;
struct ThemeTemplate;

struct NewyearLotteryTemplate : tables::Table<NewyearLotteryTemplate> {
    static constexpr std::string_view kName = "NewyearLotteryTemplate";
    static std::span<const tables::Column<NewyearLotteryTemplate>> Columns();

    NewyearLotteryRewardTemplate* smallRewards = nullptr;
    std::vector<NewyearLotteryRewardTemplate*> smallRewardsList;
    MotorcycleTemplate* motor = nullptr;
    std::vector<MotorcycleTemplate*> motorList;
    int gemReward = 0;
    int maxChallengeTimes = 0;
    int challengeCooldown = 0;  // seconds
    int lotteryTimes = 0;
    ThemeTemplate* theme = nullptr;
    std::vector<ThemeTemplate*> themeList;
};
