#pragma once
// Material data: a shader by name, the main colour and texture, named float and colour properties and
// keywords. The .mat file is JSON:
//   {"shader": "Standard", "color": [1, 1, 1, 1], "mainTexture": "Textures/road",
//    "floats": {"_Glossiness": 0.5}, "colors": {"_EmissionColor": "#FF8800"}, "keywords": ["_CURVED"]}
// Copy one to get a per-object instance.
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/mathx.h"
#include "engine/resources/asset.h"

namespace engine {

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
    std::map<std::string, float, std::less<>> floats_;
    std::map<std::string, Color, std::less<>> colors_;
    std::vector<std::string> keywords_;
};

}  // namespace engine
