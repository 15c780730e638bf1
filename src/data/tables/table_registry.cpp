/*
 * Gathers the table classes into one array of type-erased entries, so that code without knowledge
 * of the row types can set a table's text, reset it or list its columns. An entry holds function
 * pointers into its class, and building it parses nothing; parsing waits for a lookup on the
 * table. ResourceFor goes from a language word to a resource name, and FindTable goes back from a
 * resource name to the entry.
 */
#include "data/tables/table_registry.h"

#include "data/tables/activity_challenge_reward_template.h"
#include "data/tables/activity_challenge_template.h"
#include "data/tables/activity_exchange_template.h"
#include "data/tables/ai_template.h"
#include "data/tables/boss_attribute_template.h"
#include "data/tables/boss_template.h"
#include "data/tables/comb_kill_template.h"
#include "data/tables/constant_template.h"
#include "data/tables/hat_template.h"
#include "data/tables/level_template.h"
#include "data/tables/main_template.h"
#include "data/tables/message_template.h"
#include "data/tables/motorcycle_attribute_template.h"
#include "data/tables/motorcycle_template.h"
#include "data/tables/newyear_lottery_reward_template.h"
#include "data/tables/newyear_lottery_template.h"
#include "data/tables/quality_template.h"
#include "data/tables/signin_template.h"
#include "data/tables/sound_template.h"
#include "data/tables/string_template.h"
#include "data/tables/suit_template.h"
#include "data/tables/task_template.h"
#include "data/tables/theme_list_template.h"
#include "data/tables/theme_template.h"
#include "data/tables/urgent_task_template.h"
#include "data/tables/weapon_attribute_template.h"
#include "data/tables/weapon_motion_template.h"
#include "data/tables/weapon_template.h"

namespace tables {

namespace {

// A word that is not listed here falls back to the base resource. The entries keep spans over
// these arrays, which therefore need static lifetime.
constexpr LanguageVariant kCombKillVariants[] = {
    {"chinese", "_Chinese"},
    {"chinesetraditional", "_ChineseTraditional"},
    {"korean", "_Korean"},
};

constexpr LanguageVariant kStringVariants[] = {
    {"arabic", "_Arabic"},     {"chinese", "_Chinese"}, {"chinesetraditional", "_ChineseTraditional"},
    {"farsi", "_Farsi"},       {"french", "_French"},   {"german", "_German"},
    {"japanese", "_Japanese"}, {"korean", "_Korean"},   {"portuguese", "_Portuguese"},
    {"russian", "_Russian"},
};

// Copies just the descriptions and leaves out the read functions, whose type depends on the row
// class; that gives the same signature for every table.
template <class T>
std::vector<ColumnInfo> ColumnsOf() {
    std::vector<ColumnInfo> out;
    for (const auto& column : T::Columns())
        out.push_back(column.info);
    return out;
}

// Without variants the span is empty, and ResourceFor then returns the plain name for every word.
template <class T>
constexpr TableEntry Entry(std::span<const LanguageVariant> variants = {}) {
    return TableEntry{T::kName, &ColumnsOf<T>, &T::SetSerializeCsv, &T::ResetForTests, variants};
}

// Sorted by class name with letter case ignored, which puts ActivityExchangeTemplate before
// AITemplate. A new table must be added at its sorted place, or AllTables and FindTable will not
// see it.
const TableEntry kTables[] = {
    Entry<ActivityChallengeRewardTemplate>(),
    Entry<ActivityChallengeTemplate>(),
    Entry<ActivityExchangeTemplate>(),
    Entry<AITemplate>(),
    Entry<BossAttributeTemplate>(),
    Entry<BossTemplate>(),
    Entry<CombKillTemplate>(kCombKillVariants),
    Entry<ConstantTemplate>(),
    Entry<HatTemplate>(),
    Entry<LevelTemplate>(),
    Entry<MainTemplate>(),
    Entry<MessageTemplate>(),
    Entry<MotorcycleAttributeTemplate>(),
    Entry<MotorcycleTemplate>(),
    Entry<NewyearLotteryRewardTemplate>(),
    Entry<NewyearLotteryTemplate>(),
    Entry<QualityTemplate>(),
    Entry<SigninTemplate>(),
    Entry<SoundTemplate>(),
    Entry<StringTemplate>(kStringVariants),
    Entry<SuitTemplate>(),
    Entry<TaskTemplate>(),
    Entry<ThemeListTemplate>(),
    Entry<ThemeTemplate>(),
    Entry<UrgentTaskTemplate>(),
    Entry<WeaponAttributeTemplate>(),
    Entry<WeaponMotionTemplate>(),
    Entry<WeaponTemplate>(),
};

}  // namespace

// The word must match exactly, in lower case. For StringTemplate, "french" gives
// "StringTemplate_French", while "French" or an unlisted word gives "StringTemplate".
std::string TableEntry::ResourceFor(std::string_view word) const {
    for (const LanguageVariant& v : variants)
        if (v.word == word) return std::string(name) + std::string(v.suffix);
    return std::string(name);
}

std::span<const TableEntry> AllTables() {
    return kTables;
}

// Variants share the entry of their base table, so the result does not tell which language was
// asked for. The pointer leads into the static array and stays valid; the caller does not own it.
const TableEntry* FindTable(std::string_view resourceName) {
    for (const TableEntry& table : kTables) {
        if (table.name == resourceName) return &table;
        for (const LanguageVariant& v : table.variants)
            if (resourceName == std::string(table.name) + std::string(v.suffix)) return &table;
    }
    return nullptr;
}

}  // namespace tables
