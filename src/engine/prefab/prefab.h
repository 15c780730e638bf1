#pragma once
// A prefab file (.prefab) parsed into a tree of node entries, and a scene file (.scene), which is the
// same with several roots. The format is described in content/README.md. Entries with bad values are
// logged once, when the file loads, naming the file and the node path; the rest of the file loads.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/mathx.h"
#include "engine/resources/asset.h"

namespace engine {

struct PrefabRect {
    std::optional<Vec2> anchorMin, anchorMax, pivot, anchoredPosition, sizeDelta;
};

struct PrefabComponent {
    std::string type;
    bool enabled = true;
    nlohmann::json fields;  // the entry's own keys, read by the type's reader
};

struct PrefabNode {
    std::optional<std::string> name;
    std::optional<bool> active;
    std::optional<int> layer;
    std::optional<std::string> tag;
    std::optional<Vec3> position;
    std::optional<Quat> rotation;
    std::optional<Vec3> scale;
    std::optional<PrefabRect> rect;
    std::string prefab;  // a nested prefab this entry instantiates; the fields above override its root
    std::string model;   // a model whose nodes go under this entry's node; children of the same name merge
    std::vector<PrefabComponent> components;
    std::vector<PrefabNode> children;
};

class Prefab : public Asset {
public:
    static constexpr AssetKind kAssetKind = AssetKind::Prefab;
    AssetKind kind() const override { return AssetKind::Prefab; }

    // The file it came from, named in messages.
    const std::string& file() const { return file_; }
    // One root for a prefab, the list of root nodes for a scene.
    const std::vector<PrefabNode>& roots() const { return roots_; }
    size_t nodeCount() const;

    // scene: {"roots": [node, ...]}; else one node. None only when the document has no usable root.
    static std::shared_ptr<Prefab> FromJson(const nlohmann::json& doc, const std::string& file, bool scene);

protected:
    std::string file_;
    std::vector<PrefabNode> roots_;
};

class SceneAsset : public Prefab {
public:
    static constexpr AssetKind kAssetKind = AssetKind::Scene;
    AssetKind kind() const override { return AssetKind::Scene; }
};

}  // namespace engine
