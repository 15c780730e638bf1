#pragma once
// Base of everything Resources hands out: a loaded file by resource path and kind. Assets are shared;
// the cache keeps one per path and kind until it is unloaded.
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class AssetKind {
    Text,
    Json,
    Prefab,
    Scene,
    Texture,
    Sprite,
    SpriteAtlas,
    Material,
    AudioClip,
    AnimatorController,
    Model
};

// For log lines: "texture", "sprite atlas", ...
const char* AssetKindName(AssetKind kind);
// The file extensions a kind may have, tried in this order in each content root.
const std::vector<std::string_view>& AssetExtensions(AssetKind kind);

class Asset {
public:
    virtual ~Asset() = default;
    virtual AssetKind kind() const = 0;
    // The resource path it was loaded by; empty for assets made in code.
    const std::string& path() const { return path_; }
    void SetPath(std::string path) { path_ = std::move(path); }

private:
    std::string path_;
};

}  // namespace engine
