/*
 * Looks up and changes a material's named properties, and reads a material from a JSON document.
 * An absent name gives the caller's fallback, null or false. FromJson goes through the document's
 * members once and stores what converts; a bad member is logged and its default stays, so one
 * mistake doesn't cost the whole material. Textures named in the document are kept as paths, and
 * nothing is loaded here.
 */
#include "engine/resources/material.h"

#include <algorithm>
#include <unordered_set>

#include <nlohmann/json.hpp>

#include "engine/core/log.h"
#include "engine/resources/json_values.h"

namespace engine {

float Material::GetFloat(std::string_view name, float fallback) const {
    // The map compares with std::less<>, so a string_view is looked up without building a string.
    auto it = floats_.find(name);
    return it == floats_.end() ? fallback : it->second;
}

Color Material::GetColor(std::string_view name, Color fallback) const {
    auto it = colors_.find(name);
    return it == colors_.end() ? fallback : it->second;
}

// Covers the named floats and colours; textures, keywords and the main colour don't count.
bool Material::HasProperty(std::string_view name) const {
    return floats_.find(name) != floats_.end() || colors_.find(name) != colors_.end();
}

std::shared_ptr<Texture> Material::GetTexture(std::string_view name) const {
    auto it = textures_.find(name);
    return it == textures_.end() ? nullptr : it->second;
}

// Null removes the entry, so the map holds no null textures and a null from GetTexture means
// unset.
void Material::SetTexture(std::string_view name, std::shared_ptr<Texture> texture) {
    if (texture)
        textures_[std::string(name)] = std::move(texture);
    else
        textures_.erase(std::string(name));
}

bool Material::IsKeywordEnabled(std::string_view keyword) const {
    return std::find(keywords_.begin(), keywords_.end(), keyword) != keywords_.end();
}

void Material::EnableKeyword(std::string_view keyword) {
    // Enabling a keyword twice changes nothing, and the list keeps the order of enabling.
    if (!IsKeywordEnabled(keyword)) keywords_.emplace_back(keyword);
}

void Material::DisableKeyword(std::string_view keyword) {
    std::erase(keywords_, keyword);
}

// Null comes back just for a document that isn't an object; otherwise there is a material, even if
// no field was good.
std::shared_ptr<Material> Material::FromJson(const nlohmann::json& doc, const std::string& where) {
    if (!doc.is_object()) {
        LOG_ERROR("resources") << where << ": a material is a JSON object";
        return nullptr;
    }
    auto m = std::make_shared<Material>();
    auto bad = [&](const std::string& field, const char* expected) {
        LOG_ERROR("resources") << where << ": \"" << field << "\" should be " << expected << "; default kept";
    };
    for (const auto& [key, value] : doc.items()) {
        if (key == "shader") {
            if (value.is_string())
                m->shader_ = value.get<std::string>();
            else
                bad(key, "a shader name");
        } else if (key == "color") {
            // The converters leave their target alone on failure, so the field holding the default
            // can be passed directly.
            if (!json::ToColor(value, m->color_)) bad(key, "a colour");
        } else if (key == "mainTexture") {
            if (value.is_string())
                m->mainTexture_ = value.get<std::string>();
            else
                bad(key, "a resource path");
        } else if (key == "mainTextureOffset") {
            if (!json::ToVec2(value, m->mainTextureOffset_)) bad(key, "[x, y]");
        } else if (key == "mainTextureScale") {
            if (!json::ToVec2(value, m->mainTextureScale_)) bad(key, "[x, y]");
        } else if (key == "renderQueue") {
            // A number written as 3000.0 is parsed as floating point and is refused here.
            if (value.is_number_integer())
                m->renderQueue = value.get<int>();
            else
                bad(key, "a whole number");
        } else if (key == "textures") {
            if (!value.is_object())
                bad(key, "an object of resource paths");
            else
                for (const auto& [name, v] : value.items()) {
                    // Entries are judged one by one: with {"a": "x", "b": 5}, a is stored and
                    // textures.b is logged.
                    if (v.is_string())
                        m->texturePaths_[name] = v.get<std::string>();
                    else
                        bad("textures." + name, "a resource path");
                }
        } else if (key == "floats") {
            if (!value.is_object())
                bad(key, "an object of numbers");
            else

                for (const auto& [name, v] : value.items()) {
                    // Has no value until ToFloat succeeds, so it may be read in that branch alone.
                    float f;
                    if (json::ToFloat(v, f))
                        m->floats_[name] = f;
                    else
                        bad("floats." + name, "a number");
                }
        } else if (key == "colors") {
            if (!value.is_object())
                bad(key, "an object of colours");
            else

                for (const auto& [name, v] : value.items()) {
                    Color c;
                    if (json::ToColor(v, c))
                        m->colors_[name] = c;
                    else
                        bad("colors." + name, "a colour");
                }
        } else if (key == "keywords") {
            if (!value.is_array())
                bad(key, "a list of names");
            else {
                // Each once, in file order; a lookup per keyword in the list made a long list quadratic.
                std::unordered_set<std::string_view> seen;
                // The views in `seen` point at the document's own strings, which stay put during
                // the loop; views into keywords_ could dangle when that vector grows. ["A", "B",
                // "A"] gives A, B.
                for (const auto& k : value)
                    if (!k.is_string())
                        bad("keywords", "a list of names");
                    else if (seen.insert(k.get_ref<const std::string&>()).second)
                        m->keywords_.push_back(k.get<std::string>());
            }
        } else {
            LOG_WARN("resources") << where << ": unknown material field \"" << key << "\"";
        }
    }
    return m;
}

}  // namespace engine
