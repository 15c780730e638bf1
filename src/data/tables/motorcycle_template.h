/*
 * Gathers what a vehicle shows and how it is obtained, while the numbers that change with upgrades
 * live in separate attribute rows. Skin texture, quality and upgrades are pointers into other
 * tables, so this header needs only forward declarations of their types.
 */
#pragma once
// One vehicle model, of any kind.
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "data/tables/table.h"

struct MotorcycleAttributeTemplate;
struct QualityTemplate;
struct SuitTemplate;

struct MotorcycleTemplate : tables::Table<MotorcycleTemplate> {
    static constexpr std::string_view kName = "MotorcycleTemplate";
    static std::span<const tables::Column<MotorcycleTemplate>> Columns();

    std::string modelPath;
    VehicleType type = VehicleType::None;
    std::string stampBrush;
    int stampSize = 0;
    std::string animatorPath;
    std::string playerSkin;
    SuitTemplate* playerSkinTexture = nullptr;
    std::vector<SuitTemplate*> playerSkinTextureList;
    bool needHat = false;
    std::string thumbnail;
    std::string icon;
    std::string name;
    QualityTemplate* quality = nullptr;
    std::vector<QualityTemplate*> qualityList;
    std::string accelerateEffect;  // not read
    std::string tireTrace;
    std::string trailEffect;
    MotorCapacity capacity = MotorCapacity::None;
    std::string capacityIcon;
    float capacityDuration = 0.f;
    bool activityGet = false;
    int unlockLevel = 0;
    int getGemPrice = 0;
    int getAdsTimes = 0;
    MotorcycleAttributeTemplate* attribute = nullptr;  // upgrade levels, level L is entry L from 1
    // Levels count from 1 and the vector from 0: level 3 is at index 2, and level 0 has no entry.
    std::vector<MotorcycleAttributeTemplate*> attributeList;
};
