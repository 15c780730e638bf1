/*
 * Keeps the equipment and behaviour values of one rival. Equipment is held as pointers to rows of
 * the vehicle, weapon and hat tables, each with a list beside it, so forward declarations are
 * enough here.
 */
#pragma once
// One rival rider. The reference lists are pools a rival picks from at random.
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "data/tables/table.h"

struct HatTemplate;
struct MotorcycleTemplate;
struct WeaponTemplate;

struct AITemplate : tables::Table<AITemplate> {
    static constexpr std::string_view kName = "AITemplate";
    static std::span<const tables::Column<AITemplate>> Columns();

    std::string name;
    MotorcycleTemplate* motor = nullptr;
    std::vector<MotorcycleTemplate*> motorList;
    // One level for the whole row, not one per motorList entry; weaponLevel works likewise for
    // weaponList.
    int motorLevel = 0;
    WeaponTemplate* weapon = nullptr;
    std::vector<WeaponTemplate*> weaponList;
    int weaponLevel = 0;
    HatTemplate* hat = nullptr;
    std::vector<HatTemplate*> hatList;
    float waitingDistance = 0.f;
    int hurtToBeatBack = 0;
    int attackPossibility = 0;  // percent
    float radarCastDistance = 0.f;
    float speedScale = 0.f;
    float idlingScale = 0.f;
    float sprintScale = 0.f;
    float pursuitWidth = 0.f;
    float pursuitDistance = 0.f;
};
