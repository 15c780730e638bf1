// Keys into the string and sound tables: every key the code, a row or a layout names has its row, in each
// language, and the translations keep what the code fills in.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "content/content_fixture.h"
#include "content/text_columns.h"
#include "data/tables/sound_template.h"
#include "data/tables/string_template.h"
#include "data/tables/table_registry.h"
#include "support/temp_dir.h"

using namespace contenttest;

namespace {

// Text keys the code looks up by value. Code that uses another key adds it here.
const char* const kCodeTextKeys[] = {
    "@10001", "@110001", "@120000", "@120001", "@12001", "@12002", "@12004", "@12005", "@13008", "@15001",
    "@15002", "@19001",  "@19002",  "@20002",  "@20003", "@2013",  "@2014",  "@2015",  "@2018",  "@2019",
    "@2020",  "@2021",   "@2022",   "@23001",  "@23002", "@23003", "@23004", "@23005", "@25001", "@25002",
    "@25003", "@25004",  "@26001",  "@26023",  "@26025", "@26026", "@26028", "@26030", "@26031", "@26033",
    "@26034", "@26035",  "@26036",  "@29004",  "@29005", "@29006", "@29007", "@29008", "@29011", "@29013",
    "@29014", "@29015",  "@29016",  "@29017",  "@29019", "@30001", "@30002", "@30003", "@30004", "@30006",
    "@30007", "@30008",  "@30009",  "@30011",  "@30012", "@30013", "@30020", "@3005",  "@3006",  "@3007",
    "@3010",  "@3013",   "@3015",   "@3016",   "@3017",  "@3018",  "@3019",  "@3020",  "@3025",  "@3026",
    "@3027",  "@3028",   "@3029",   "@5002",   "@5005",  "@6002",  "@6006",  "@7001",  "@7027",  "@7033",
    "@7034",  "@8001",   "@8004",   "@8005",
};

// Keys the code formats with a number that the text must show.
const char* const kCountedTextKeys[] = {"@2014", "@5002", "@7027", "@23004"};

// Sound keys the code plays by value. Code that plays another key adds it here.
struct CodeSound {
    const char* key;
    bool loops;  // music has to loop, or it stops after one play
};
// Only the entries marked true are checked for looping. False makes no demand, so a looping row
// under such a key is not reported.
const CodeSound kCodeSoundKeys[] = {
    {"1001", false}, {"1003", false}, {"1004", false}, {"1005", false}, {"1007", false},
    {"1008", false}, {"1009", false}, {"1010", false}, {"1012", false}, {"1013", false},
    {"1027", false}, {"1028", false}, {"1029", false}, {"1030", false}, {"1031", false},
    {"1032", false}, {"1033", false}, {"1034", false}, {"2001", true},  {"2002", true},
};

// Cell by cell, for every row of a resource: (row key, column name, cell).
struct NamedCell {
    // The key of the row that holds the cell, used to say where a name came from. The text or
    // sound key being looked up is in the cell itself.
    std::string key;
    std::string_view column;
    std::string cell;
};

class Keys : public PackagedContent {
protected:
    // Collects the non-empty cells of the columns that have the given use. An unknown resource
    // gives an empty list and no fault. Columns are matched by the table's name, not by the
    // resource name passed in.
    std::vector<NamedCell> CellsOf(const std::string& resource, TextUse use) {
        std::vector<NamedCell> out;
        const tables::TableEntry* table = tables::FindTable(resource);
        if (!table) return out;
        const auto columns = table->columns();
        for (const TextColumn& text : TextColumns()) {
            if (text.table != table->name || text.use != use) continue;
            // Ends at the column's position, or at the number of columns when the table has none
            // of that name. The size check below also passes over rows that are too short to reach
            // the column.
            size_t at = 0;
            while (at < columns.size() && columns[at].name != text.column)
                ++at;
            for (const RawRow& row : RawRows(resource))
                if (at < row.cells.size() && !row.cells[at].empty())
                    out.push_back({row.key, text.column, row.cells[at]});
        }
        return out;
    }

    // Every string row of each shipped language, loaded as the game loads it.
    std::map<const Language*, std::map<std::string, std::string>> TextsByLanguage() {
        // Keyed by the address of the entry in kShippedLanguages, so callers can find the base
        // table with the address of its first element.
        std::map<const Language*, std::map<std::string, std::string>> out;
        for (const Language& language : kShippedLanguages) {
            Load(language);
            // Keys and texts are copied out here, before the next language is loaded.
            for (StringTemplate* row : StringTemplate::Lis())
                out[&language][row->key] = row->text;
        }
        // Leaves English loaded for whatever the test reads next, whichever language the loop
        // ended on.
        Load(kEnglish);
        return out;
    }
};

TEST(LayoutKeys, EveryAtNamedNodeOfEveryPrefabAndSceneIsFound) {
    testsupport::TempDir dir;
    std::filesystem::create_directories(dir / "UI/Prefabs");
    std::filesystem::create_directories(dir / "Scenes");
    auto put = [&](const std::string& name, const std::string& text) {
        std::ofstream(dir / name, std::ios::binary) << text;
    };
    // Covers a key below a plain node, a key node that refers to another prefab and has a child
    // key, and an animation called "@9", which is component data and must not be taken for a node.
    put("UI/Prefabs/Box.prefab", R"({"name": "Box", "children": [
        {"name": "title", "children": [{"name": "@3005"}]},
        {"name": "@7001", "prefab": "UI/Prefabs/Common/Button", "children": [{"name": "@8001"}]},
        {"name": "icon", "components": [{"type": "SkeletalAnimation2D", "animations": [{"name": "@9"}]}]}]})");
    put("Scenes/Home.scene", R"({"roots": [{"name": "Canvas", "children": [{"name": "@2013"}]}]})");
    // Cut-off JSON has to give one fault without stopping the scan of the other layouts.
    put("UI/Prefabs/Broken.prefab", "{\"name\": ");
    // Neither a prefab nor a scene, so its "@1" must not turn up in the result.
    put("UI/Prefabs/notes.json", R"({"name": "@1"})");

    Faults faults;
    std::vector<std::pair<std::string, std::string>> found;
    const std::filesystem::path roots[] = {dir.path()};
    // Cuts off the temporary directory and the separator after it, so the expected places do not
    // depend on where the directory was created.
    for (const LayoutKey& k : LayoutTextKeys(roots, faults))
        found.emplace_back(k.key, k.where.substr(dir.path().string().size() + 1));
    using Found = std::vector<std::pair<std::string, std::string>>;
    // The order is compared as well, so the keys must come back in exactly this sequence.
    EXPECT_EQ(found, (Found{{"@2013", "Scenes/Home.scene node 'Canvas/@2013'"},
                            {"@3005", "UI/Prefabs/Box.prefab node 'Box/title/@3005'"},
                            {"@7001", "UI/Prefabs/Box.prefab node 'Box/@7001'"},
                            {"@8001", "UI/Prefabs/Box.prefab node 'Box/@7001/@8001'"}}));
    // The count is asserted first because the next check indexes the first line.
    ASSERT_EQ(faults.lines().size(), 1u) << faults;
    EXPECT_NE(faults.lines()[0].find("Broken.prefab: the layout is not JSON"), std::string::npos) << faults;
}

TEST_F(Keys, EveryTextKeyTheCodeARowOrALayoutNamesHasATextInEachShippedLanguage) {
    struct Named {
        std::string key;
        std::string where;
    };
    // Repeated keys are kept on purpose: when a row is missing, every place that names it gets its
    // own fault.
    std::vector<Named> named;
    for (const char* key : kCodeTextKeys)
        named.push_back({key, "the code"});
    for (const tables::TableEntry& table : tables::AllTables())
        for (const NamedCell& cell : CellsOf(std::string(table.name), TextUse::TextKey))
            named.push_back({cell.cell, std::string(table.name) + " row '" + cell.key + "' column " +
                                            std::string(cell.column)});

    Faults faults;
    // Layouts that cannot be read add to the same faults, so they fail this test too.
    for (const LayoutKey& layout : LayoutTextKeys(resources->contentRoots(), faults))
        named.push_back({layout.key, layout.where});
    for (const auto& [language, texts] : TextsByLanguage()) {
        const std::string resource = ResourceOf(StringTemplate::kName, *language);
        for (const Named& n : named) {
            auto it = texts.find(n.key);
            // A missing row and an empty text are told apart, since one needs a new row and the
            // other a filled cell.
            if (it == texts.end())
                faults.At(resource, n.key) << "is missing (named by " << n.where << ")";
            else if (it->second.empty())
                faults.At(resource, n.key, "text") << "is empty (named by " << n.where << ")";
        }
    }
    EXPECT_TRUE(faults.empty()) << faults;
}

// A translation is the whole table for its language: a key it lacks has no text there at all.
TEST_F(Keys, TranslationsHaveEveryKeyAndKeepThePlaceholders) {
    const auto texts = TextsByLanguage();
    // The first shipped language serves as the base that the others are compared with.
    const auto& base = texts.at(&kShippedLanguages[0]);
    // Matches a number in braces with an optional format, such as {0} or {1:00}, but not {name}.
    const std::regex placeholder(R"(\{\d+(:[^}]*)?\})");
    auto placeholders = [&](const std::string& text) {
        // A set ignores order and repetition, so "{1} of {0}" agrees with "{0} of {1}". The format
        // is part of the match, so {0} and {0:00} differ.
        std::set<std::string> out;
        for (auto it = std::sregex_iterator(text.begin(), text.end(), placeholder);
             it != std::sregex_iterator(); ++it)
            out.insert(it->str());
        return out;
    };
    auto list = [](const std::set<std::string>& s) {
        std::string out;
        for (const std::string& p : s)
            out += (out.empty() ? "" : " ") + p;
        return out.empty() ? std::string("none") : out;
    };

    Faults faults;
    for (const auto& [language, table] : texts) {
        // Compares addresses to skip the base table itself, not a translation that happens to have
        // equal texts.
        if (&table == &base) continue;
        const std::string resource = ResourceOf(StringTemplate::kName, *language);
        for (const auto& [key, text] : base) {
            auto it = table.find(key);
            if (it == table.end()) {
                faults.At(resource, key) << "is missing (the base table has it)";
                continue;
            }
            if (placeholders(it->second) != placeholders(text))
                faults.At(resource, key, "text") << "placeholders " << list(placeholders(it->second))
                                                 << ", the base text has " << list(placeholders(text));
        }
        // The other direction: a key found only in a translation is reported as well.
        for (const auto& [key, text] : table)
            if (!base.count(key)) faults.At(resource, key) << "is not in the base table";
    }

    // Texts shown with their count.
    std::vector<std::pair<std::string, std::string>> counted;
    for (const char* key : kCountedTextKeys)
        counted.push_back({key, "the code"});
    for (const char* table : {"TaskTemplate", "UrgentTaskTemplate"})
        for (const NamedCell& cell : CellsOf(table, TextUse::TextKey))
            counted.push_back({cell.cell, std::string(table) + " row '" + cell.key + "'"});
    // Searching the base text is enough, because the loop above already requires the same
    // placeholders in the translations. Only a literal {0} counts here, not one with a format, and
    // a key missing from the base is passed over.
    for (const auto& [key, where] : counted) {
        auto it = base.find(key);
        if (it != base.end() && it->second.find("{0}") == std::string::npos)
            faults.At(StringTemplate::kName, key, "text")
                << "lacks {0}: " << where << " shows it with its count";
    }
    EXPECT_TRUE(faults.empty()) << faults;
}

// The rank badge is one resource for every language.
TEST_F(Keys, TheRankBadgePathIsTheSameInEveryLanguage) {
    const auto texts = TextsByLanguage();
    const auto& base = texts.at(&kShippedLanguages[0]);
    // Stops the test here, because base.at would throw below without this row.
    ASSERT_TRUE(base.count("@23005")) << "StringTemplate has no row '@23005'";
    Faults faults;
    for (const auto& [language, table] : texts) {
        auto it = table.find("@23005");
        // A translation without the row is passed over here; the test of the translations' keys
        // reports that.
        if (it != table.end() && it->second != base.at("@23005"))
            faults.At(ResourceOf(StringTemplate::kName, *language), "@23005", "text")
                << "'" << it->second << "', the base table has '" << base.at("@23005") << "'";
    }
    EXPECT_TRUE(faults.empty()) << faults;
}

TEST_F(Keys, EverySoundKeyTheCodeOrARowNamesHasAPlayableRow) {
    Faults faults;
    struct Named {
        std::string key;
        std::string where;
    };
    std::vector<Named> named;
    for (const CodeSound& sound : kCodeSoundKeys) {
        named.push_back({sound.key, "the code"});
        SoundTemplate* row = SoundTemplate::Tem(sound.key);
        // A missing row is skipped at this point. Its key is already in the list, so the lookup
        // loop below reports it.
        if (row && sound.loops && !row->IsLoop)
            faults.At(SoundTemplate::kName, sound.key, "IsLoop") << "the music does not loop";
    }
    // Languages can map a table to the same resource name, and the set makes each resource read
    // once. Translated tables are searched as well as the base ones.
    std::set<std::string> resources;
    for (const tables::TableEntry& table : tables::AllTables())
        for (const Language& language : kShippedLanguages)
            resources.insert(ResourceOf(table.name, language));
    for (const std::string& resource : resources)
        for (const NamedCell& cell : CellsOf(resource, TextUse::SoundKey))
            named.push_back(
                {cell.cell, resource + " row '" + cell.key + "' column " + std::string(cell.column)});

    for (const Named& n : named)
        if (!SoundTemplate::Tem(n.key))
            faults.At(SoundTemplate::kName, n.key) << "is missing (named by " << n.where << ")";
    for (SoundTemplate* sound : SoundTemplate::Lis()) {
        if (sound->ClipPath.empty()) faults.At(sound->kName, sound->key, "ClipPath") << "names no clip";
        // Written as a negated range so that a volume that is not a number is reported too. 1
        // passes and 0 does not.
        if (!(sound->volume > 0.f && sound->volume <= 1.f))
            faults.At(sound->kName, sound->key, "volume") << sound->volume << " is outside 0..1 or silent";
        // Zero is allowed and only a negative delay is reported.
        if (sound->Delay < 0.f) faults.At(sound->kName, sound->key, "Delay") << sound->Delay << " s";
    }
    EXPECT_TRUE(faults.empty()) << faults;
}

}  // namespace
