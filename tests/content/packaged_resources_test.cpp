// The resources the rows name (tracks, models, effects, textures, sounds, sprites), looked up among the
// packaged resources the way the game will. Most are not authored yet: a kind that is not `required` only
// prints what is missing; the issue that adds a kind's files turns its check on.
#include <gtest/gtest.h>

#include <filesystem>
#include <iostream>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "content/content_fixture.h"
#include "content/text_columns.h"
#include "data/tables/string_template.h"
#include "data/tables/table_registry.h"
#include "engine/resources/sprite_atlas.h"

using namespace contenttest;

namespace {

using Lookup = std::optional<std::filesystem::path> (*)(const engine::Resources&, const std::string&);

struct Kind {
    ResourceKind kind;
    const char* name;
    bool required;
    Lookup find;
};

// How each kind is looked up, with the extensions its files may have; the issue that lands a kind's loader
// keeps them in step. `required` turns on when that issue packages the kind's files.
#define FIND(...) [](const engine::Resources& r, const std::string& p) { return r.Resolve(p, {__VA_ARGS__}); }
const Kind kKinds[] = {
    {ResourceKind::Track, "tracks", true, FIND(".json")},
    {ResourceKind::Model, "models", true, FIND(".prefab", ".json")},
    {ResourceKind::Effect, "effects", true, FIND(".prefab", ".json")},
    {ResourceKind::Texture, "textures", true, FIND(".png", ".jpg")},
    {ResourceKind::Material, "materials", true, FIND(".mat", ".json")},
    {ResourceKind::Animator, "animator controllers", true, FIND(".controller", ".json")},
    {ResourceKind::Sound, "sounds", true, FIND(".ogg", ".wav")},
    // Sprites are names in the packed UI atlas, each from one image in the atlas folder.
    {ResourceKind::Sprite, "sprites", true,
     [](const engine::Resources& r, const std::string& p) -> std::optional<std::filesystem::path> {
         auto atlas = const_cast<engine::Resources&>(r).Load<engine::SpriteAtlas>("UI/Atlas/game");
         if (!atlas || !atlas->HasSprite(p)) return std::nullopt;
         return r.Resolve("UI/Atlas/game/" + p, {".png"});
     }},
};
#undef FIND

using PackagedResources = PackagedContent;

TEST_F(PackagedResources, EveryResourceARowNamesIsPackaged) {
    // Path → where it is named first, per kind.
    std::map<ResourceKind, std::map<std::string, std::string>> named;
    auto name = [&](ResourceKind kind, const std::string& path, const std::string& where) {
        named[kind].emplace(path, where);
    };

    std::set<std::string> tableResources;
    for (const tables::TableEntry& table : tables::AllTables())
        for (const Language& language : kShippedLanguages)
            tableResources.insert(ResourceOf(table.name, language));
    for (const std::string& resource : tableResources) {
        const tables::TableEntry* table = tables::FindTable(resource);
        const auto columns = table->columns();
        for (const TextColumn& text : TextColumns()) {
            if (text.table != table->name || text.use != TextUse::Resource) continue;
            size_t at = 0;
            while (at < columns.size() && columns[at].name != text.column)
                ++at;
            for (const RawRow& row : RawRows(resource))
                if (at < row.cells.size() && !row.cells[at].empty())
                    name(text.kind, std::string(text.prefix) + row.cells[at],
                         resource + " row '" + row.key + "' column " + std::string(text.column));
        }
    }
    for (const Language& language : kShippedLanguages) {
        Load(language);
        for (const PathText& text : PathTexts())
            if (StringTemplate* row = StringTemplate::Tem(text.key))
                name(text.kind, row->text,
                     ResourceOf(StringTemplate::kName, language) + " row '" + std::string(text.key) +
                         "' column text");
    }

    size_t total = 0, missing = 0;
    std::string pending;
    for (const Kind& kind : kKinds) {
        std::string list;
        size_t missingOfKind = 0;
        for (const auto& [path, where] : named[kind.kind]) {
            if (kind.find(*resources, path)) continue;
            ++missingOfKind;
            list += (list.empty() ? " " : ", ") + path;
            EXPECT_FALSE(kind.required)
                << where << ": the " << kind.name << " resource '" << path << "' is not packaged";
        }
        total += named[kind.kind].size();
        missing += missingOfKind;
        if (missingOfKind && !kind.required) pending += std::string(pending.empty() ? "" : ", ") + kind.name;
        std::cout << "[content] " << kind.name << ": " << named[kind.kind].size() << " named, "
                  << missingOfKind << " missing" << (missingOfKind ? ":" : "") << list << "\n";
    }
    std::cout << "[content] " << missing << " of " << total << " resources the rows name are missing"
              << (pending.empty() ? "" : " (not failing yet: " + pending + ")") << "\n";
}

}  // namespace
