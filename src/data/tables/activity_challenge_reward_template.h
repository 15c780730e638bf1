#pragma once
// One reward of the challenge activity: a prize vehicle or gems.
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "data/tables/table.h"

struct MotorcycleTemplate;

struct ActivityChallengeRewardTemplate : tables::Table<ActivityChallengeRewardTemplate> {
    static constexpr std::string_view kName = "ActivityChallengeRewardTemplate";
    static std::span<const tables::Column<ActivityChallengeRewardTemplate>> Columns();

    MotorcycleTemplate* motor = nullptr;
    std::vector<MotorcycleTemplate*> motorList;
    int gemReward = 0;
};
