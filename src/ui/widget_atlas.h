#pragma once
// Sprites by name from the UI atlases: each atlas is loaded once, and each name asked of it once per
// run, found or not (a missing sprite stays missing; lists of items never query the atlas again).
#include <map>
#include <memory>
#include <string>
#include <string_view>

namespace engine {
class Sprite;
class SpriteAtlas;
}  // namespace engine

class WidgetAtlas {
public:
    WidgetAtlas() = delete;

    enum class AtlasType { game = 0 };

    struct SpriteAtlasInfo {
        std::shared_ptr<engine::SpriteAtlas> spriteAtlas;
        // Misses included, as empty entries.
        std::map<std::string, std::shared_ptr<engine::Sprite>, std::less<>> sprites;
    };

    static inline std::map<AtlasType, SpriteAtlasInfo> atlas;

    static std::shared_ptr<engine::Sprite> GetSprite(std::string_view name) {
        return GetSprite(AtlasType::game, name);
    }
    static std::shared_ptr<engine::Sprite> GetSprite(AtlasType type, std::string_view name);
    // "game".
    static const char* AtlasName(AtlasType type);

    // Forgets every atlas (a test's engine is gone).
    static void ResetForTests() { atlas.clear(); }
};
