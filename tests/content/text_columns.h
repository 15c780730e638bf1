#pragma once
// What every text column of the tables holds, so that the key and resource checks know what to look up.
// A text column a table gains must be entered here; a test fails until it is.
#include <span>
#include <string_view>

namespace contenttest {

enum class TextUse {
    TextKey,   // a key of StringTemplate
    SoundKey,  // a key of SoundTemplate
    Resource,  // a packaged resource: `prefix` + the cell
    Other,     // neither (the reason says what it is)
};

enum class ResourceKind { Track, Model, Effect, Texture, Material, Animator, Sprite, Sound };

struct TextColumn {
    std::string_view table;
    std::string_view column;
    TextUse use;
    ResourceKind kind = ResourceKind::Model;  // for resources
    std::string_view prefix = {};             // for resources named by a short name
    std::string_view reason = {};             // for Other
};

std::span<const TextColumn> TextColumns();

// String table keys whose text is a resource path, in every language.
struct PathText {
    std::string_view key;
    ResourceKind kind;
};
std::span<const PathText> PathTexts();

}  // namespace contenttest
