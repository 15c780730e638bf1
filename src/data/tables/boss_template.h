#pragma once
// One boss; its attribute list holds the attack stages in order of damage taken.
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "data/tables/table.h"

struct BossAttributeTemplate;

struct BossTemplate : tables::Table<BossTemplate> {
    static constexpr std::string_view kName = "BossTemplate";
    static std::span<const tables::Column<BossTemplate>> Columns();

    BossType type = BossType::None;
    std::string modelPath;
    float driveHeight = 0.f;
    float halfRoadWidth = 0.f;
    int maxHP = 0;
    BossAttributeTemplate* attribute = nullptr;
    std::vector<BossAttributeTemplate*> attributeList;
};
