#pragma once
// Packaged resources by resource path ("UI/Prefabs/GameScene/GameSceneResultPanel", "StringTemplate"):
// a path names a file under a content root without its extension, and each kind of asset has its own
// extensions, so a path and a kind give exactly one file. There may be several roots (the authored
// content/ folder and the build's generated content); the first that has the file wins.
//
// Loads are cached per path and kind until unloaded. A missing or broken resource gives none and a log
// line naming its path; nothing here throws or crashes on bad files.
#include <filesystem>
#include <initializer_list>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/mathx.h"
#include "engine/resources/asset.h"
#include "engine/resources/resource_request.h"

namespace engine {

class CommandLine;
class ComponentRegistry;
class Prefab;

class Resources : public Subsystem {
public:
    // Background loads advance only when Pump is called.
    explicit Resources(std::vector<std::filesystem::path> contentRoots);
    // Attached to an engine: background loads advance every frame, and scenes without a builder
    // load from "Scenes/<name>" scene files.
    Resources(Engine& engine, std::vector<std::filesystem::path> contentRoots);
    ~Resources() override;

    const std::vector<std::filesystem::path>& contentRoots() const { return roots_; }

    // The one file a resource path names, trying the extensions in order in each root; none when missing.
    std::optional<std::filesystem::path> Resolve(std::string_view path,
                                                 std::initializer_list<std::string_view> extensions) const;
    std::optional<std::filesystem::path> Resolve(std::string_view path, AssetKind kind) const;
    // Whole text of a text resource (.txt, .json, .bytes); none, with a log line naming the path, when
    // missing.
    std::optional<std::string> LoadText(std::string_view path) const;

    // --- Assets ---
    // T is one of TextAsset, JsonAsset, Prefab, SceneAsset, Texture, Sprite, SpriteAtlas, Material,
    // AudioClip, AnimatorControllerData, Model. A sprite by path is its whole texture.
    template <class T>
    std::shared_ptr<T> Load(std::string_view path) {
        return std::static_pointer_cast<T>(LoadAsset(T::kAssetKind, path));
    }
    std::shared_ptr<Asset> LoadAsset(AssetKind kind, std::string_view path);
    // Completes on a later frame, never inside the call, so handlers can subscribe after it.
    template <class T>
    ResourceRequestPtr LoadAsync(std::string_view path) {
        return LoadAssetAsync(T::kAssetKind, path);
    }
    ResourceRequestPtr LoadAssetAsync(AssetKind kind, std::string_view path);
    // Advances background loads by one frame's byte budget.
    void Pump();
    void SetAsyncBytesPerFrame(size_t bytes) { asyncBytesPerFrame_ = bytes > 0 ? bytes : 1; }
    size_t pendingRequestCount() const { return requests_.size(); }

    bool IsLoaded(AssetKind kind, std::string_view path) const;
    // Drops the asset from the cache; holders keep their copy, the next load reads the file again.
    bool UnloadAsset(const std::shared_ptr<Asset>& asset);
    bool UnloadAsset(AssetKind kind, std::string_view path);
    // Drops every cached asset nobody else holds (also those only held by other unused assets).
    size_t UnloadUnusedAssets();
    size_t loadedCount() const { return cache_.size(); }

    // --- Prefabs and scenes (prefab_instantiator.cpp) ---
    // Component types that prefab files may name; later layers and the game register theirs here.
    ComponentRegistry& components() { return *components_; }
    // Under parent (or as a root of the active scene), keeping the prefab's local pose. None when
    // the prefab is missing or broken.
    Node* Instantiate(std::string_view path, Node* parent = nullptr);
    // At a world pose, under parent (or as a root).
    Node* Instantiate(std::string_view path, const Vec3& position, const Quat& rotation,
                      Node* parent = nullptr);
    // Fills a scene from "Scenes/<name>"; false when the file is missing or unreadable.
    bool LoadSceneInto(const std::string& name, Scene& scene);
    bool HasScene(const std::string& name) const;

    // The engine's resources, or none when the engine has no content attached.
    static Resources* Of(Engine& engine) { return engine.GetSubsystem<Resources>(); }

    // --content DIR[:DIR...], else $MC_CONTENT_DIR (same form), else "content" next to the executable,
    // else "../share/<executable's name>/content" from the executable's folder (an installed
    // program), else the fallback list.
    static std::vector<std::filesystem::path> FindContentRoots(
        const CommandLine& cli, const std::vector<std::filesystem::path>& fallback);
    // "a:b:c" into paths.
    static std::vector<std::filesystem::path> SplitRoots(std::string_view list);

private:
    using Key = std::pair<AssetKind, std::string>;

    std::optional<std::string> ReadFile(const std::filesystem::path& file) const;
    std::shared_ptr<Asset> Decode(AssetKind kind, const std::string& path, const std::string& file,
                                  std::string_view bytes);
    void Advance(ResourceRequest& request, size_t& budget);
    void Finish(ResourceRequest& request);
    Node* InstantiateAt(std::string_view path, Node* parent, const Vec3* position, const Quat* rotation);

    std::vector<std::filesystem::path> roots_;
    std::map<Key, std::shared_ptr<Asset>, std::less<>> cache_;
    std::vector<ResourceRequestPtr> requests_;
    size_t asyncBytesPerFrame_ = 256 * 1024;
    std::unique_ptr<ComponentRegistry> components_;
    Engine* engine_ = nullptr;
    EventToken pumpToken_ = 0;
    int instantiateDepth_ = 0;
};

}  // namespace engine
