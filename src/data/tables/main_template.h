#pragma once
// One configuration of the game; the active row is the root every edition plays from.
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "data/tables/table.h"

struct ActivityChallengeTemplate;
struct ActivityExchangeTemplate;
struct ConstantTemplate;
struct MotorcycleTemplate;
struct NewyearLotteryTemplate;
struct ThemeListTemplate;
struct WeaponTemplate;

struct MainTemplate : tables::Table<MainTemplate> {
    static constexpr std::string_view kName = "MainTemplate";
    static std::span<const tables::Column<MainTemplate>> Columns();

    // The row of that key (the edition's main-row key), else the first row; null only for an empty table.
    static MainTemplate* ActiveRow(std::string_view key);

    NewyearLotteryTemplate* newyearLottery = nullptr;
    std::vector<NewyearLotteryTemplate*> newyearLotteryList;
    ConstantTemplate* constant = nullptr;
    std::vector<ConstantTemplate*> constantList;
    ThemeListTemplate* themes = nullptr;
    std::vector<ThemeListTemplate*> themesList;
    ActivityChallengeTemplate* activityChallenge = nullptr;
    std::vector<ActivityChallengeTemplate*> activityChallengeList;
    ActivityExchangeTemplate* activityExchange = nullptr;
    std::vector<ActivityExchangeTemplate*> activityExchangeList;
    WeaponTemplate* TrialWeapon = nullptr;
    std::vector<WeaponTemplate*> TrialWeaponList;
    WeaponTemplate* Shop_Weapon = nullptr;
    std::vector<WeaponTemplate*> Shop_WeaponList;
    MotorcycleTemplate* Shop_Motorcycle = nullptr;
    std::vector<MotorcycleTemplate*> Shop_MotorcycleList;
};
