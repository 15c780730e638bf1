/*
 * Loads the packaged tables for the content tests and gathers what is wrong with them. A list with
 * one entry per row class lets Load parse the tables, and lets a test look up a key, without
 * naming the class. SetUp resets the process, adds the content roots and loads English; a further
 * Load starts over in another language and returns its warnings. Raw rows and the text keys of the
 * layouts are read past the table classes, so they can be held against the parsed rows.
 */
#include "content/content_fixture.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <fstream>
#include <sstream>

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
#include "data/tables/table_cells.h"
#include "data/tables/table_registry.h"
#include "data/tables/task_template.h"
#include "data/tables/theme_list_template.h"
#include "data/tables/theme_template.h"
#include "data/tables/urgent_task_template.h"
#include "data/tables/weapon_attribute_template.h"
#include "data/tables/weapon_motion_template.h"
#include "data/tables/weapon_template.h"
#include "engine/core/command_line.h"
#include "engine/core/process_reset.h"
#include "engine/resources/json_values.h"

namespace contenttest {

namespace {

// Gives the row classes one common shape. Lis is called for its side effect, the parsing, and its
// result is dropped; a key exists when Tem returns a row.
template <class T>
constexpr TableInfo Info() {
    return TableInfo{T::kName, [] { T::Lis(); }, [](std::string_view key) { return T::Tem(key) != nullptr; }};
}

// Load, Tables and FindTableInfo work from this list alone, so a row class without an entry here
// is neither parsed by Load nor found by name.
const TableInfo kTables[] = {
    Info<ActivityChallengeRewardTemplate>(),
    Info<ActivityChallengeTemplate>(),
    Info<ActivityExchangeTemplate>(),
    Info<AITemplate>(),
    Info<BossAttributeTemplate>(),
    Info<BossTemplate>(),
    Info<CombKillTemplate>(),
    Info<ConstantTemplate>(),
    Info<HatTemplate>(),
    Info<LevelTemplate>(),
    Info<MainTemplate>(),
    Info<MessageTemplate>(),
    Info<MotorcycleAttributeTemplate>(),
    Info<MotorcycleTemplate>(),
    Info<NewyearLotteryRewardTemplate>(),
    Info<NewyearLotteryTemplate>(),
    Info<QualityTemplate>(),
    Info<SigninTemplate>(),
    Info<SoundTemplate>(),
    Info<StringTemplate>(),
    Info<SuitTemplate>(),
    Info<TaskTemplate>(),
    Info<ThemeListTemplate>(),
    Info<ThemeTemplate>(),
    Info<UrgentTaskTemplate>(),
    Info<WeaponAttributeTemplate>(),
    Info<WeaponMotionTemplate>(),
    Info<WeaponTemplate>(),
};

// The quotes keep an empty key, or one with spaces at its end, visible in a message.
std::string Quoted(std::string_view s) {
    return "'" + std::string(s) + "'";
}

// A node, its children and a scene's roots; nested prefab entries are nodes too (their own file is walked
// on its own).
void CollectLayoutKeys(const engine::json::Json& node, const std::string& path, const std::string& file,
                       std::vector<LayoutKey>& out) {
    if (!node.is_object()) return;
    std::string here = path;
    // A node without a usable name adds nothing to the path, and its children continue from the
    // parent's.
    if (auto name = node.find("name"); name != node.end() && name->is_string()) {
        const std::string text = name->get<std::string>();
        // A node "@title" under "Panel" gives the path "Panel/@title"; the key recorded is the
        // name itself, with its "@".
        here += (here.empty() ? "" : "/") + text;
        if (text.starts_with("@")) out.push_back({text, file + " node " + Quoted(here)});
    }
    for (const char* list : {"children", "roots"})
        if (auto it = node.find(list); it != node.end() && it->is_array())
            for (const auto& child : *it)
                CollectLayoutKeys(child, here, file, out);
}

}  // namespace

std::vector<LayoutKey> LayoutTextKeys(std::span<const std::filesystem::path> roots, Faults& faults) {
    namespace fs = std::filesystem;
    std::vector<fs::path> files;
    for (const fs::path& root : roots) {
        // With an error code a root that does not exist ends its own walk instead of throwing, and
        // the next root is still read.
        std::error_code ec;
        for (fs::recursive_directory_iterator it(root, ec), end; !ec && it != end; it.increment(ec))
            if (it->is_regular_file() &&
                (it->path().extension() == ".prefab" || it->path().extension() == ".scene"))
                files.push_back(it->path());
    }
    // The order in which a directory lists its files is unspecified; sorting keeps the keys and
    // faults in the same order from run to run.
    std::sort(files.begin(), files.end());
    std::vector<LayoutKey> out;
    for (const fs::path& file : files) {
        std::ifstream in(file, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        engine::json::Json doc;
        std::string error;
        // A broken layout becomes a fault and the walk goes on, so one run reports the other files
        // as well.
        if (!engine::json::Parse(text.str(), doc, error)) {
            faults.At(file.string()) << "the layout is not JSON: " << error;
            continue;
        }
        CollectLayoutKeys(doc, "", file.string(), out);
    }
    return out;
}

// A name the registry does not know is returned unchanged and taken as the resource's own name.
std::string ResourceOf(std::string_view table, const Language& language) {
    const tables::TableEntry* entry = tables::FindTable(table);
    return entry ? entry->ResourceFor(language.word) : std::string(table);
}

// Returns a line that already says where the fault is, such as "LevelTemplate row '101' column
// type: ", and the caller streams the reason after it.
Faults::Line Faults::At(std::string_view table, std::string_view key, std::string_view column) {
    return Line(*this, std::string(table) + " row " + Quoted(key) + " column " + std::string(column) + ": ");
}

Faults::Line Faults::At(std::string_view table, std::string_view key) {
    return Line(*this, std::string(table) + " row " + Quoted(key) + ": ");
}

// The name need not be a table's: the layout walk passes a file path.
Faults::Line Faults::At(std::string_view table) {
    return Line(*this, std::string(table) + ": ");
}

std::ostream& operator<<(std::ostream& out, const Faults& faults) {
    out << faults.lines().size() << " fault(s) in the packaged tables:";
    for (const std::string& line : faults.lines())
        out << "\n  " << line;
    return out;
}

std::span<const TableInfo> Tables() {
    return kTables;
}

// The pointer leads into the static list and stays valid for the whole run; an unknown name gives
// null.
const TableInfo* FindTableInfo(std::string_view name) {
    for (const TableInfo& table : kTables)
        if (table.name == name) return &table;
    return nullptr;
}

void PackagedContent::SetUp() {
    // Clears the process-wide state before this test's engine gets its resources.
    engine::ResetProcess();
    // Run by hand, the binary still finds the build's content.
    const auto roots = engine::Resources::FindContentRoots(engine::CommandLine{},
                                                           engine::Resources::SplitRoots(MC_CONTENT_DIR));
    // The engine owns the subsystem; the fixture keeps a plain pointer to it.
    resources = &engine.AddSubsystem<engine::Resources>(roots);
    std::string searched;
    for (const auto& root : roots)
        searched += (searched.empty() ? "" : ":") + root.string();
    // One table stands for the rest. The assertion leaves SetUp when it is absent, so missing
    // content gives this one message and not a load of empty tables.
    ASSERT_TRUE(resources->Resolve("MainTemplate", {".txt"}))
        << "no packaged tables under " << searched << "; the build's tables_content target writes them";
    Load(kEnglish);
}

void PackagedContent::TearDown() {
    engine::ResetProcess();
}

std::vector<engine::LogRecord> PackagedContent::Load(const Language& language) {
    // Comes first, so the tables are parsed anew in this language and not kept from the load
    // before.
    ConfigManager::ResetForTests();
    // The log is read back at the end, and the warnings of an earlier load must not be counted
    // with this one's.
    log.Clear();
    // The word is copied into the function, which is called after this statement has ended.
    ConfigManager::SetSystemLanguageProvider([word = std::string(language.system)] { return word; });
    // Without an edition the language is left as the system gives it. With one, the handler
    // ignores the language it is handed and answers the edition's word.
    if (language.edition)
        ConfigManager::onLanguageConvert.Subscribe(
            [word = std::string(language.edition)](std::string) { return word; });
    // The language has to be settled by now, since parsing reads the resource that belongs to it.
    for (const TableInfo& table : kTables)
        table.parse();
    // Copies, so the result survives the next Load, which clears the log.
    std::vector<engine::LogRecord> out;
    for (const engine::LogRecord& record : log.records())
        if (record.level >= engine::LogLevel::Warning) out.push_back(record);
    return out;
}

// A missing resource and an empty one look the same here: both give an empty string.
std::string PackagedContent::Text(std::string_view resource) const {
    return resources->LoadText(resource).value_or(std::string());
}

std::vector<RawRow> PackagedContent::RawRows(std::string_view resource) const {
    std::vector<RawRow> out;
    // The rows and cells below are views into this string, so it must live until they have been
    // copied.
    const std::string text = Text(resource);
    // Leaves before the split, so a missing resource yields no rows instead of a row with an empty
    // key.
    if (text.empty()) return out;
    for (std::string_view row : tables::Split(text, tables::kRowSeparator)) {
        std::vector<std::string_view> cells = tables::Split(row, tables::kCellSeparator);
        // The first cell is the key and is not repeated among the cells: a row of 101, normal, 5
        // has the key "101" and "normal" at index 0.
        RawRow raw{std::string(cells.front()), {}};
        for (size_t i = 1; i < cells.size(); ++i)
            raw.cells.emplace_back(cells[i]);
        out.push_back(std::move(raw));
    }
    return out;
}

}  // namespace contenttest
