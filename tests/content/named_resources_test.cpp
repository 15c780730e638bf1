// What the code and the packaged layouts name, resolved among the packaged resources the way the game
// loads them: the list of resources the code names itself (tests/content/code_resources.txt), and every
// reference inside the packaged prefabs and scenes (nested prefabs, models, sprites of the atlas and
// textures, materials, animator controllers, sound clips, skeletons), so a later layout is held to it too.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

#include "content/content_fixture.h"
#include "engine/resources/sprite_atlas.h"

using namespace contenttest;

namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;

using NamedResources = PackagedContent;

std::string Read(const fs::path& p) {
    std::ifstream in(p);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// True when the reference resolves; kind as the list and the keys of the layouts say it.
bool Resolves(engine::Resources& r, const std::string& kind, const std::string& path) {
    if (kind == "effect" || kind == "prefab") return r.Resolve(path, engine::AssetKind::Prefab).has_value();
    if (kind == "model") return r.Resolve(path, engine::AssetKind::Model).has_value();
    if (kind == "texture") return r.Resolve(path, engine::AssetKind::Texture).has_value();
    if (kind == "material") return r.Resolve(path, engine::AssetKind::Material).has_value();
    if (kind == "controller") return r.Resolve(path, engine::AssetKind::AnimatorController).has_value();
    if (kind == "sound") return r.Resolve(path, engine::AssetKind::AudioClip).has_value();
    if (kind == "skeleton") return r.Resolve(path, {".json"}).has_value();
    if (kind == "sprite") {
        const size_t colon = path.find(':');
        if (colon == std::string::npos) return r.Resolve(path, engine::AssetKind::Texture).has_value();
        auto atlas = r.Load<engine::SpriteAtlas>(path.substr(0, colon));
        return atlas && atlas->HasSprite(path.substr(colon + 1));
    }
    return false;
}

TEST_F(NamedResources, EveryResourceTheCodeNamesIsPackaged) {
    std::istringstream list(Read(fs::path(MC_SOURCE_DIR) / "tests/content/code_resources.txt"));
    std::string line;
    size_t count = 0;
    while (std::getline(list, line)) {
        if (line.empty() || line[0] == '#') continue;
        const size_t space = line.find(' ');
        ASSERT_NE(space, std::string::npos) << line;
        ++count;
        EXPECT_TRUE(Resolves(*resources, line.substr(0, space), line.substr(space + 1)))
            << line << " is not packaged";
    }
    EXPECT_GT(count, 0u);
}

// Keys of the node and component format that name another resource, and what kind it is.
const std::pair<const char*, const char*> kReferenceKeys[] = {
    {"prefab", "prefab"},     {"model", "model"},         {"sprite", "sprite"},
    {"texture", "texture"},   {"mainTexture", "texture"}, {"controller", "controller"},
    {"skeleton", "skeleton"},
};

void Walk(engine::Resources& r, const Json& j, const std::string& where, const Json* component,
          size_t& refs) {
    if (j.is_array()) {
        for (const Json& e : j)
            Walk(r, e, where, component, refs);
        return;
    }
    if (!j.is_object()) return;
    const Json* self = j.contains("type") && j["type"].is_string() ? &j : component;
    for (const auto& [key, value] : j.items()) {
        if (value.is_string() && !value.get<std::string>().empty()) {
            std::string kind;
            for (auto [k, v] : kReferenceKeys)
                if (key == k) kind = v;
            if (key == "material") kind = "material";
            if (key == "model" && self)
                kind.clear();  // a component's own field of that name, not a node's model
            if (key == "clip" && self && (*self)["type"] == "AudioSource") kind = "sound";
            if (kind.empty()) continue;
            ++refs;
            EXPECT_TRUE(Resolves(r, kind, value.get<std::string>()))
                << where << ": " << key << " '" << value.get<std::string>() << "' is not packaged";
        } else {
            Walk(r, value, where, self, refs);
        }
    }
}

TEST_F(NamedResources, EveryReferenceInsideThePackagedLayoutsResolves) {
    const fs::path content = fs::path(MC_SOURCE_DIR) / "content";
    size_t refs = 0;
    for (const auto& file : fs::recursive_directory_iterator(content)) {
        const auto ext = file.path().extension();
        if (ext != ".prefab" && ext != ".scene") continue;
        Walk(*resources, Json::parse(Read(file.path())), fs::relative(file.path(), content).string(), nullptr,
             refs);
    }
    EXPECT_GT(refs, 0u);
}

}  // namespace
