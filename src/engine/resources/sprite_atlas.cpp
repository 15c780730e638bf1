/*
 * Looks sprites up by name and builds an atlas from a parsed JSON document. FromJson loads the
 * texture through Resources before it reads the entries, because each rectangle is checked against
 * the texture's size. A document that is not an object, or a texture that does not load, gives no
 * atlas, while a faulty entry costs at most its own sprite. The sprites share the atlas's texture
 * pointer and carry the atlas's path.
 */
#include "engine/resources/sprite_atlas.h"

#include <nlohmann/json.hpp>

#include "engine/core/log.h"
#include "engine/resources/json_values.h"
#include "engine/resources/resources.h"

namespace engine {

std::shared_ptr<Sprite> SpriteAtlas::GetSprite(std::string_view name) const {
    auto it = sprites_.find(name);
    if (it == sprites_.end()) {
        LOG_WARN("resources") << "atlas '" << path() << "' has no sprite '" << name << "'";
        return nullptr;
    }
    return it->second;
}

std::vector<std::string> SpriteAtlas::spriteNames() const {
    std::vector<std::string> names;
    for (const auto& [name, sprite] : sprites_)
        names.push_back(name);
    return names;
}

void SpriteAtlas::AddSprite(std::shared_ptr<Sprite> sprite) {
    // A null sprite is ignored, and a name already present has its sprite replaced. std::move is
    // only a cast here, so name() still reads a live sprite while the key is looked up.
    if (sprite) sprites_[sprite->name()] = std::move(sprite);
}

std::shared_ptr<SpriteAtlas> SpriteAtlas::FromJson(const nlohmann::json& doc, const std::string& path,
                                                   const std::string& where, Resources& resources) {
    if (!doc.is_object()) {
        LOG_ERROR("resources") << where << ": an atlas is a JSON object";
        return nullptr;
    }
    // The atlas's own path stays in use when "texture" is absent, and also when it is not a
    // string, after the log line.
    std::string texturePath = path;
    if (auto it = doc.find("texture"); it != doc.end()) {
        if (it->is_string())
            texturePath = it->get<std::string>();
        else
            LOG_ERROR("resources") << where << ": \"texture\" is " << json::TypeName(*it)
                                   << ", not a resource path";
    }
    auto texture = resources.Load<Texture>(texturePath);
    if (!texture) {
        LOG_ERROR("resources") << where << ": atlas texture '" << texturePath << "' is missing";
        return nullptr;
    }
    auto atlas = std::make_shared<SpriteAtlas>(texture);
    auto sprites = doc.find("sprites");
    if (sprites == doc.end() || !sprites->is_object()) {
        LOG_WARN("resources") << where << ": atlas has no \"sprites\" object";
        return atlas;
    }
    for (const auto& [name, entry] : sprites->items()) {
        Vec4 r;
        if (!entry.is_object() || !entry.contains("rect") || !json::ToVec4(entry["rect"], r)) {
            LOG_ERROR("resources") << where << ": sprite '" << name
                                   << "' needs \"rect\": [x, y, width, height]";
            continue;
        }
        // Checked as floats first: a huge value must not wrap into range when it becomes an int.
        const float tw = static_cast<float>(texture->width()), th = static_cast<float>(texture->height());
        // Written as a negated list of passes so that a NaN, which fails any comparison, is
        // refused too. On a 64 pixel wide texture, x 60 with width 8 ends at 68 and is left out.
        if (!(r.x >= 0 && r.y >= 0 && r.z > 0 && r.w > 0 && r.x + r.z <= tw && r.y + r.w <= th)) {
            LOG_ERROR("resources") << where << ": sprite '" << name << "' lies outside the "
                                   << texture->width() << "x" << texture->height() << " texture";
            continue;
        }
        IntRect rect{static_cast<int>(r.x), static_cast<int>(r.y), static_cast<int>(r.z),
                     static_cast<int>(r.w)};
        // The casts drop fractions, so a rect can pass as floats and still fail here: a width of
        // 0.5 is above 0 but becomes 0.
        if (rect.x < 0 || rect.y < 0 || rect.width <= 0 || rect.height <= 0 ||
            rect.x + rect.width > texture->width() || rect.y + rect.height > texture->height()) {
            LOG_ERROR("resources") << where << ": sprite '" << name << "' does not fit the "
                                   << texture->width() << "x" << texture->height() << " texture";
            continue;
        }
        Vec2 pivot(0.5f);
        if (entry.contains("pivot") && !json::ToVec2(entry["pivot"], pivot)) {
            LOG_ERROR("resources") << where << ": sprite '" << name << "' has a bad \"pivot\"; centre used";
            pivot = Vec2(0.5f);
        }
        // ToVec4 has to run first, as it fills the values compared after it. Left plus right must
        // fit the width: 12 and 10 on a sprite 20 wide make 22, and the whole border is dropped,
        // not just one side.
        Vec4 border(0.f);
        if (entry.contains("border") && (!json::ToVec4(entry["border"], border) ||
                                         !(border.x >= 0 && border.y >= 0 && border.z >= 0 && border.w >= 0 &&
                                           border.x + border.z <= r.z && border.y + border.w <= r.w))) {
            LOG_ERROR("resources")
                << where << ": sprite '" << name
                << "' has a bad \"border\" (left, bottom, right, top within the sprite); none used";
            border = Vec4(0.f);
        }
        auto sprite = std::make_shared<Sprite>(name, texture, rect, pivot);
        sprite->SetBorder(border);
        sprite->SetPath(path);
        atlas->AddSprite(std::move(sprite));
    }
    return atlas;
}

}  // namespace engine
