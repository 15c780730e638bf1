#pragma once
// Material data: a shader by name, the main colour and texture, named float and colour properties and
// keywords. The .mat file is JSON:
//   {"shader": "Standard", "color": [1, 1, 1, 1], "mainTexture": "Textures/road",
//    "mainTextureOffset": [0, 0], "mainTextureScale": [1, 1], "textures": {"_SecondTex": "Textures/b"},
//    "floats": {"_Glossiness": 0.5}, "colors": {"_EmissionColor": "#FF8800"}, "keywords": ["_CURVED"],
//    "renderQueue": 3000}
// Copy one to get a per-object instance.
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/core/mathx.h"
#include "engine/resources/asset.h"

namespace engine {

class Texture;

class Material : public Asset {
public:
    static constexpr AssetKind kAssetKind = AssetKind::Material;
    Material() = default;
    Material(const Material&) = default;
    AssetKind kind() const override { return AssetKind::Material; }

    const std::string& shader() const { return shader_; }
    void SetShader(std::string shader) { shader_ = std::move(shader); }
    const Color& color() const { return color_; }
    void SetColor(const Color& c) { color_ = c; }
    // Resource path of the main texture; empty for none.
    const std::string& mainTexture() const { return mainTexture_; }
    void SetMainTexture(std::string path) { mainTexture_ = std::move(path); }

    // Texture coordinates are scaled, then offset (tiling and scrolling).
    const Vec2& mainTextureOffset() const { return mainTextureOffset_; }
    void SetMainTextureOffset(const Vec2& offset) { mainTextureOffset_ = offset; }
    const Vec2& mainTextureScale() const { return mainTextureScale_; }
    void SetMainTextureScale(const Vec2& scale) { mainTextureScale_ = scale; }

    // Textures by shader property name, made at run time (a render target, a downloaded picture);
    // "_MainTex" stands in for the main texture's path. None when unset.
    std::shared_ptr<Texture> GetTexture(std::string_view name) const;
    void SetTexture(std::string_view name, std::shared_ptr<Texture> texture);
    // Resource paths of further textures by property name, as the file names them.
    const std::map<std::string, std::string, std::less<>>& texturePaths() const { return texturePaths_; }
    void SetTexturePath(std::string_view name, std::string path) {
        texturePaths_[std::string(name)] = std::move(path);
    }
    // -1: the shader's own queue. 2500 and above draw after opaque things, back to front.
    int renderQueue = -1;

    float GetFloat(std::string_view name, float fallback = 0.f) const;
    void SetFloat(std::string_view name, float value) { floats_[std::string(name)] = value; }
    Color GetColor(std::string_view name, Color fallback = Color::White()) const;
    void SetColor(std::string_view name, const Color& c) { colors_[std::string(name)] = c; }
    bool HasProperty(std::string_view name) const;

    const std::vector<std::string>& keywords() const { return keywords_; }
    bool IsKeywordEnabled(std::string_view keyword) const;
    void EnableKeyword(std::string_view keyword);
    void DisableKeyword(std::string_view keyword);

    // Bad entries are logged with `where` and skipped; the rest load.
    static std::shared_ptr<Material> FromJson(const nlohmann::json& doc, const std::string& where);

private:
    std::string shader_ = "Standard";
    Color color_ = Color::White();
    std::string mainTexture_;
    Vec2 mainTextureOffset_{0.f};
    Vec2 mainTextureScale_{1.f};
    std::map<std::string, std::shared_ptr<Texture>, std::less<>> textures_;
    std::map<std::string, std::string, std::less<>> texturePaths_;
    std::map<std::string, float, std::less<>> floats_;
    std::map<std::string, Color, std::less<>> colors_;
    std::vector<std::string> keywords_;
};

}  // namespace engine
