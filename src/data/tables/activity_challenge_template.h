#pragma once
// One challenge activity: nine rewards in level order and the theme whose levels it plays.
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "data/tables/table.h"

struct ActivityChallengeRewardTemplate;
struct ThemeTemplate;

struct ActivityChallengeTemplate : tables::Table<ActivityChallengeTemplate> {
    static constexpr std::string_view kName = "ActivityChallengeTemplate";
    static std::span<const tables::Column<ActivityChallengeTemplate>> Columns();

    ActivityChallengeRewardTemplate* rewards = nullptr;
    std::vector<ActivityChallengeRewardTemplate*> rewardsList;
    ThemeTemplate* theme = nullptr;
    std::vector<ThemeTemplate*> themeList;
};
