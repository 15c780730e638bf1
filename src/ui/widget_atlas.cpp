/*
 * Looks up sprites through a two-level cache, first by atlas, then by sprite name. Both levels are
 * filled on first request and keep failures as well as finds, so a repeated look-up costs only map
 * searches until the reset clears them.
 */
#include "ui/widget_atlas.h"

#include <string>

#include "core/resources_manager.h"
#include "engine/core/process_reset.h"
#include "engine/resources/sprite_atlas.h"
#include "engine/resources/texture.h"

namespace {
// The loaded atlases live for the process; the first look-up adds their reset.
void ArmReset() {
    static engine::ProcessResetOnce once;
    once.Arm([] { WidgetAtlas::ResetForTests(); });
}
}  // namespace

const char* WidgetAtlas::AtlasName(AtlasType type) {
    switch (type) {
        case AtlasType::game:
            return "game";
    }
    // Reached only by a value outside the enum, which falls back to the same atlas.
    return "game";
}

std::shared_ptr<engine::Sprite> WidgetAtlas::GetSprite(AtlasType type, std::string_view name) {
    ArmReset();
    auto it = atlas.find(type);
    if (it == atlas.end()) {
        it = atlas.emplace(type, SpriteAtlasInfo{}).first;
        // A failed load stays as an empty entry: the atlas is not tried again and its names all
        // give null.
        it->second.spriteAtlas =
            ResourcesManager::Load<engine::SpriteAtlas>(std::string("UI/Atlas/") + AtlasName(type));
    }
    SpriteAtlasInfo& info = it->second;
    auto s = info.sprites.find(name);
    if (s == info.sprites.end()) {
        std::shared_ptr<engine::Sprite> sprite =
            info.spriteAtlas ? info.spriteAtlas->GetSprite(name) : nullptr;
        s = info.sprites.emplace(std::string(name), std::move(sprite)).first;
    }
    return s->second;
}
