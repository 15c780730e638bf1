/*
 * Holds the plain values of one attack stage, with no pointers to other tables; a boss row reaches
 * its stages through its attributeList.
 */
#pragma once
// One attack stage of a boss.
#include <span>
#include <string>
#include <string_view>

#include "data/tables/table.h"

struct BossAttributeTemplate : tables::Table<BossAttributeTemplate> {
    static constexpr std::string_view kName = "BossAttributeTemplate";
    static std::span<const tables::Column<BossAttributeTemplate>> Columns();

    std::string triggerEffect;
    int ATK = 0;
    float attackCD = 0.f;
    int attackMinComb = 0;
    int attackMaxComb = 0;
    float attackCombInterval = 0.f;
    float generateRocketInterval = 0.f;
    float keepDistance = 0.f;
};
