#pragma once
// Named sprites cut from one texture. The .atlas file is JSON:
//   {"texture": "UI/Atlas/game", "sprites": {"home_levelboss": {"rect": [x, y, w, h], "pivot": [0.5, 0.5],
//                                                               "border": [left, bottom, right, top]}}}
// "texture" defaults to the atlas's own resource path; rects are in pixels from the top-left corner;
// borders (pixels, default none) are what sliced and tiled images keep unstretched.
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/resources/texture.h"

namespace engine {

class Resources;

class SpriteAtlas : public Asset {
public:
    static constexpr AssetKind kAssetKind = AssetKind::SpriteAtlas;
    explicit SpriteAtlas(std::shared_ptr<Texture> texture) : texture_(std::move(texture)) {}
    AssetKind kind() const override { return AssetKind::SpriteAtlas; }

    const std::shared_ptr<Texture>& texture() const { return texture_; }
    // None, with a log line, for a name the atlas does not have.
    std::shared_ptr<Sprite> GetSprite(std::string_view name) const;
    bool HasSprite(std::string_view name) const { return sprites_.find(name) != sprites_.end(); }
    size_t spriteCount() const { return sprites_.size(); }
    std::vector<std::string> spriteNames() const;
    void AddSprite(std::shared_ptr<Sprite> sprite);

    // Entries that do not fit the texture are logged and left out; the rest load.
    static std::shared_ptr<SpriteAtlas> FromJson(const nlohmann::json& doc, const std::string& path,
                                                 const std::string& where, Resources& resources);

private:
    std::shared_ptr<Texture> texture_;
    std::map<std::string, std::shared_ptr<Sprite>, std::less<>> sprites_;
};

}  // namespace engine
