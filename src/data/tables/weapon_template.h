/*
 * Joins a weapon's own data, such as price, model and effects, with links into the quality, sound,
 * motion and attribute tables. Each link is a pair, a pointer and a list, that starts null and
 * empty. The pointers are raw, so a row does not own what it points to.
 */
#pragma once
// One weapon model.
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "data/tables/table.h"

// Pointers and vectors of pointers need no full type here; code that reads through them must
// include the other row's header.
struct QualityTemplate;
struct SoundTemplate;
struct WeaponAttributeTemplate;
struct WeaponMotionTemplate;

struct WeaponTemplate : tables::Table<WeaponTemplate> {
    static constexpr std::string_view kName = "WeaponTemplate";
    static std::span<const tables::Column<WeaponTemplate>> Columns();

    std::string name;
    QualityTemplate* quality = nullptr;
    std::vector<QualityTemplate*> qualityList;
    bool activityGet = false;
    int unlockLevel = 0;
    int getGemPrice = 0;
    int getAdsTimes = 0;
    std::string modelPath;  // empty: no model, hits throw the struck vehicle out of control
    std::string icon;
    SoundTemplate* sound = nullptr;
    std::vector<SoundTemplate*> soundList;
    WeaponMotionTemplate* motion = nullptr;
    std::vector<WeaponMotionTemplate*> motionList;
    WeaponType type = WeaponType::None;
    bool attackMultipleTargets = false;
    float attackBufferTime = 0.f;
    std::string attackEffect;
    std::string hitEffect;
    bool hitEffectToHead = false;
    bool singleHand = false;
    WeaponAttributeTemplate* attribute = nullptr;  // upgrade levels, as for vehicles
    std::vector<WeaponAttributeTemplate*> attributeList;
};
