// The packaged tables themselves: every table loads without a complaint of the loader in each shipped
// language, keeps the text format, resolves its references, and has the rows the code looks up by key.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "content/content_fixture.h"
#include "content/text_columns.h"
#include "data/tables/activity_challenge_reward_template.h"
#include "data/tables/activity_challenge_template.h"
#include "data/tables/activity_exchange_template.h"
#include "data/tables/ai_template.h"
#include "data/tables/boss_attribute_template.h"
#include "data/tables/boss_template.h"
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
#include "data/tables/suit_template.h"
#include "data/tables/table_cells.h"
#include "data/tables/table_registry.h"
#include "data/tables/theme_list_template.h"
#include "data/tables/theme_template.h"
#include "data/tables/urgent_task_template.h"
#include "data/tables/weapon_attribute_template.h"
#include "data/tables/weapon_motion_template.h"
#include "data/tables/weapon_template.h"

using namespace contenttest;

namespace {

using PackagedTables = PackagedContent;

// Every resource the game may read: each table's base text and the variants the shipped languages pick.
std::vector<std::string> ShippedResources() {
    // Languages that resolve a table to the same resource name would repeat it, so a name is added
    // once, at its first occurrence. The linear search keeps the registry's table order, and
    // faults come out in that order.
    std::vector<std::string> out;
    for (const tables::TableEntry& table : tables::AllTables())
        for (const Language& language : kShippedLanguages) {
            std::string resource = ResourceOf(table.name, language);
            if (std::find(out.begin(), out.end(), resource) == out.end()) out.push_back(resource);
        }
    return out;
}

// Checks the registry against the test's own table list, then loads the tables once per language
// and expects no complaints. The fixed-key test further down depends on that list, since it finds
// its tables through FindTableInfo.
TEST_F(PackagedTables, EveryTableLoadsWithoutAComplaintInEachShippedLanguage) {
    for (const tables::TableEntry& table : tables::AllTables())
        EXPECT_NE(FindTableInfo(table.name), nullptr)
            << table.name << " is missing from the test's table list";

    for (const Language& language : kShippedLanguages) {
        SCOPED_TRACE(language.name);
        // Load hands back the complaints as records, joined below into one message so that a
        // failing language shows all of them at once.
        const std::vector<engine::LogRecord> complaints = Load(language);
        // An empty complaint list would also result from loading the wrong language's tables, so
        // the loader's own log line is checked too. The text must match the loader's wording:
        // rewording that message there means changing it here.
        EXPECT_TRUE(log.Contains(std::string("loading the tables in language '") + language.word + "'"))
            << "the loader did not pick the " << language.name << " tables";
        std::string lines;
        for (const engine::LogRecord& record : complaints)
            lines += "\n  [" + record.tag + "] " + record.message;
        EXPECT_TRUE(complaints.empty())
            << complaints.size() << " complaint(s) loading the " << language.name << " tables:" << lines;
    }
}

// The loader forgives what a hand-edited or badly generated text gets wrong (a CR, a trailing line feed, a
// cell too many); the game would then read shifted or polluted cells without a word.
TEST_F(PackagedTables, EveryTextKeepsTheTableFormat) {
    // Faults are gathered over the whole loop and checked once at the end, so one run reports the
    // broken rows of all resources. Only a resource without a registered table stops the test
    // early, because the table is dereferenced next.
    Faults faults;
    for (const std::string& resource : ShippedResources()) {
        const tables::TableEntry* table = tables::FindTable(resource);
        ASSERT_NE(table, nullptr) << resource;
        const size_t columns = table->columns().size();
        const std::string text = Text(resource);
        // The continue is needed as well as the fault: text.back() below is undefined on an empty
        // string.
        if (text.empty()) {
            faults.At(resource) << "the packaged text is missing or empty";
            continue;
        }
        if (text.find('\r') != std::string::npos) faults.At(resource) << "holds a CR (the format is LF only)";
        if (text.back() == '\n') faults.At(resource) << "ends with a line feed, which joins the last cell";
        std::set<std::string> keys;
        for (const RawRow& row : RawRows(resource)) {
            // A row with neither key nor cells is reported once and skipped; otherwise it would
            // also count as a missing key and a wrong number of cells. A row with an empty key but
            // some cells goes on through the checks below.
            if (row.key.empty() && row.cells.empty()) {
                faults.At(resource) << "holds an empty row";
                continue;
            }
            if (row.key.empty()) faults.At(resource, row.key) << "a row has no key";
            // insert returns false in second when the key is already in the set, so for keys a, b,
            // a the third row is reported. Empty keys are inserted too, so a second keyless row
            // with cells is also reported as a duplicate.
            if (!keys.insert(row.key).second) faults.At(resource, row.key) << "the key occurs twice";
            // The count must match exactly, short rows being faults as well as long ones. The key
            // is not counted: with 5 columns, a row of a key and 6 cells gives "6 cells after the
            // key instead of 5".
            if (row.cells.size() != columns)
                faults.At(resource, row.key)
                    << row.cells.size() << " cells after the key instead of " << columns;
        }
        // Reached with no keys when the text gave no rows or just empty ones, since a row that
        // passes the empty-row check puts its key, even an empty one, into the set.
        if (keys.empty()) faults.At(resource) << "has no rows";
    }
    EXPECT_TRUE(faults.empty()) << faults;
}

// A reference column as the game reads it: its list of rows, each entry null when its key names no row.
struct ReferenceColumn {
    // The views own nothing, so they must point at text that outlives the static list: the row
    // type's kName and the literal made by REFERENCE.
    std::string_view table;
    std::string_view column;
    bool required;  // the code reads it without checking for an empty list
    // Hides the row and target types, so columns of different tables fit in one vector. The raw
    // rows passed in serve only to word a fault.
    std::function<void(Faults&, const std::vector<RawRow>&)> check;
};

// A null entry in a loaded list no longer tells which key failed, so the key is read again from
// the raw text. Both cell and entry count from zero, the cell after the row's key: if the cell
// splits into a, b, c, entry 1 gives "b". A row, cell or entry that is not found gives "?", so the
// fault is still reported.
std::string RawReferenceKey(const std::vector<RawRow>& raw, std::string_view key, size_t cell, size_t entry) {
    for (const RawRow& row : raw)
        if (row.key == key && cell < row.cells.size()) {
            const auto keys = tables::ReferenceKeys(row.cells[cell]);
            return entry < keys.size() ? std::string(keys[entry]) : std::string("?");
        }
    return "?";
}

template <class Row, class Target>
ReferenceColumn Reference(std::string_view column, std::vector<Target*> Row::*list, bool required) {
    // Captures by value, because the function is stored in the list and runs long after this
    // call's parameters are gone.
    return {Row::kName, column, required, [=](Faults& faults, const std::vector<RawRow>& raw) {
                const auto columns = Row::Columns();
                // Finds the column's position among the raw cells. If no column has the name, cell
                // ends at columns.size(), and a row of the normal width then yields "?" as its
                // key.
                size_t cell = 0;
                while (cell < columns.size() && columns[cell].info.name != column)
                    ++cell;
                for (Row* row : Row::Lis()) {
                    const std::vector<Target*>& entries = row->*list;
                    // An empty list passes silently when the column is optional. A null entry is a
                    // fault in either case, so optional means the list may be empty, not that its
                    // keys may be wrong.
                    if (required && entries.empty())
                        faults.At(Row::kName, row->key, column) << "is empty, and the game reads it";
                    for (size_t i = 0; i < entries.size(); ++i)
                        if (!entries[i])
                            faults.At(Row::kName, row->key, column)
                                << "entry " << i + 1 << " '" << RawReferenceKey(raw, row->key, cell, i)
                                << "' names no " << Target::kName << " row";
                }
            }};
}

// One field name gives both the column's name and the member: REFERENCE(LevelTemplate, ai,
// kOptional) becomes Reference("ai", &LevelTemplate::aiList, kOptional). The member must therefore
// be spelled as the column plus List, including case.
#define REFERENCE(Row, field, required) Reference(#field, &Row::field##List, required)

constexpr bool kRequired = true;
constexpr bool kOptional = false;

// The lists that rules elsewhere guard (the boss pool only of boss levels, the hat pool only with a hat)
// are optional here.
const std::vector<ReferenceColumn>& ReferenceColumns() {
    // Built on the first call and shared afterwards. A new reference column in a registered table
    // needs a line here, or the test below fails and names it.
    static const std::vector<ReferenceColumn> columns = {
        REFERENCE(ActivityChallengeRewardTemplate, motor, kOptional),
        REFERENCE(ActivityChallengeTemplate, rewards, kRequired),
        REFERENCE(ActivityChallengeTemplate, theme, kRequired),
        REFERENCE(ActivityExchangeTemplate, weapon, kRequired),
        REFERENCE(ActivityExchangeTemplate, weapon02, kRequired),
        REFERENCE(AITemplate, motor, kRequired),
        REFERENCE(AITemplate, weapon, kRequired),
        REFERENCE(AITemplate, hat, kOptional),
        REFERENCE(BossTemplate, attribute, kRequired),
        REFERENCE(LevelTemplate, urgentTask, kOptional),
        REFERENCE(LevelTemplate, ai, kOptional),
        REFERENCE(LevelTemplate, boss, kOptional),
        REFERENCE(MainTemplate, newyearLottery, kRequired),
        REFERENCE(MainTemplate, constant, kRequired),
        REFERENCE(MainTemplate, themes, kRequired),
        REFERENCE(MainTemplate, activityChallenge, kRequired),
        REFERENCE(MainTemplate, activityExchange, kRequired),
        REFERENCE(MainTemplate, TrialWeapon, kOptional),
        REFERENCE(MainTemplate, Shop_Weapon, kRequired),
        REFERENCE(MainTemplate, Shop_Motorcycle, kRequired),
        REFERENCE(MotorcycleTemplate, playerSkinTexture, kOptional),
        REFERENCE(MotorcycleTemplate, quality, kRequired),
        REFERENCE(MotorcycleTemplate, attribute, kRequired),
        REFERENCE(NewyearLotteryTemplate, smallRewards, kRequired),
        REFERENCE(NewyearLotteryTemplate, motor, kRequired),
        REFERENCE(NewyearLotteryTemplate, theme, kRequired),
        REFERENCE(SigninTemplate, weaponReward, kOptional),
        REFERENCE(SigninTemplate, motorReward, kOptional),
        REFERENCE(ThemeListTemplate, iOS_inland, kRequired),
        REFERENCE(ThemeListTemplate, iOS_oversea, kRequired),
        REFERENCE(ThemeListTemplate, Android_inland, kRequired),
        REFERENCE(ThemeListTemplate, Android_oversea, kRequired),
        REFERENCE(ThemeTemplate, level, kRequired),
        REFERENCE(WeaponTemplate, quality, kRequired),
        REFERENCE(WeaponTemplate, sound, kRequired),
        REFERENCE(WeaponTemplate, motion, kRequired),
        REFERENCE(WeaponTemplate, attribute, kRequired),
    };
    return columns;
}

TEST_F(PackagedTables, EveryReferenceNamesARowAndRequiredListsAreFilled) {
    // Keyed by table and column together, since column names repeat: weapon is in both
    // ActivityExchangeTemplate and AITemplate.
    std::set<std::pair<std::string_view, std::string_view>> listed;
    for (const ReferenceColumn& column : ReferenceColumns())
        listed.insert({column.table, column.column});
    for (const tables::TableEntry& table : tables::AllTables())
        for (const tables::ColumnInfo& column : table.columns())
            if (column.kind == tables::CellKind::Reference) {
                EXPECT_TRUE(listed.count({table.name, column.name}))
                    << table.name << " column " << column.name
                    << " is missing from the test's reference list";
            }

    Faults faults;
    // Each check walks the loaded rows of its type, while the raw rows come from the text under
    // the table's plain name.
    for (const ReferenceColumn& column : ReferenceColumns())
        column.check(faults, RawRows(column.table));
    EXPECT_TRUE(faults.empty()) << faults;
}

// Keys the code looks up by a fixed value. Code that looks up another fixed key adds it here.
struct FixedKey {
    std::string_view table;
    std::string_view key;
    // Printed with the fault, so that it tells what depends on the missing row.
    std::string_view why;
};

const FixedKey kFixedKeys[] = {
    {"MainTemplate", "1001", "the main row of the desktop and of every edition without its own"},
    {"MainTemplate", "1005", "the main row of the editions that ask for it"},
    {"MainTemplate", "1008", "the main row of the editions that ask for it"},
    {"HatTemplate", "1002", "the hat of the player's rider on a vehicle that needs one"},
    {"MessageTemplate", "notify:nextday", "the return reminder of the next day"},
    {"MessageTemplate", "notify:thirdday", "the return reminder of the third day"},
    {"MessageTemplate", "notify:fourthday", "the return reminder of the fourth day"},
};

TEST_F(PackagedTables, TheRowsTheCodeLooksUpByKeyExist) {
    Faults faults;
    for (const FixedKey& fixed : kFixedKeys) {
        const TableInfo* table = FindTableInfo(fixed.table);
        // Asserts rather than expects, as the pointer is used on the next line.
        ASSERT_NE(table, nullptr) << fixed.table;
        if (!table->has(fixed.key)) faults.At(fixed.table, fixed.key) << "is missing: " << fixed.why;
    }
    EXPECT_TRUE(faults.empty()) << faults;
}

// Compares the text column list with the registry in both directions: each listed column must
// exist as a text column, and each text column must be listed.
TEST_F(PackagedTables, EveryTextColumnSaysWhatItHolds) {
    std::set<std::pair<std::string_view, std::string_view>> listed;
    for (const TextColumn& column : TextColumns()) {
        EXPECT_TRUE(listed.insert({column.table, column.column}).second)
            << column.table << " column " << column.column << " is listed twice";
        const tables::TableEntry* table = tables::FindTable(column.table);
        ASSERT_NE(table, nullptr) << column.table;
        const auto columns = table->columns();
        EXPECT_TRUE(std::any_of(columns.begin(), columns.end(),
                                [&](const tables::ColumnInfo& c) {
                                    // Name and kind must both match, so a column changed from text
                                    // to a reference fails here until its entry is removed from
                                    // the list.
                                    return c.name == column.column && c.kind == tables::CellKind::Text;
                                }))
            << column.table << " has no text column " << column.column;
    }
    for (const tables::TableEntry& table : tables::AllTables())
        for (const tables::ColumnInfo& column : table.columns())
            if (column.kind == tables::CellKind::Text) {
                // The resource test looks at listed columns alone, so paths in an unlisted one
                // would go unchecked there.
                EXPECT_TRUE(listed.count({table.name, column.name}))
                    << table.name << " column " << column.name
                    << " is missing from the test's text columns (tests/content/text_columns.cpp)";
            }
}

}  // namespace
