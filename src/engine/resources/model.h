#pragma once
// A 3D model read from a glTF 2.0 file (.gltf, or .glb with its binary chunk): a tree of named nodes
// with their local poses, the nodes' meshes with their materials on the built-in shaders, and the
// file's animations as clips by name. All rigid: no skins, no morph targets.
//
// A file is taken whole or refused whole: any index, accessor, view or buffer out of bounds, an index
// past its vertices or an image that is missing or does not decode refuses it with one line naming
// the file and the fault. Nothing reads past a buffer.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/anim/animation_clip.h"
#include "engine/core/mathx.h"
#include "engine/resources/asset.h"

namespace engine {

class Material;
class Mesh;
class Node;
class Engine;

class Model : public Asset {
public:
    static constexpr AssetKind kAssetKind = AssetKind::Model;
    AssetKind kind() const override { return AssetKind::Model; }

    // One drawn piece of a node: a glTF primitive.
    struct Part {
        std::shared_ptr<const Mesh> mesh;
        std::shared_ptr<Material> material;
    };
    struct NodeDef {
        std::string name;
        int parent = -1;
        Vec3 position{0.f};
        Quat rotation{1.f, 0.f, 0.f, 0.f};
        Vec3 scale{1.f};
        std::vector<Part> parts;
        std::vector<int> children;
    };

    // Parents come before their children.
    const std::vector<NodeDef>& nodes() const { return nodes_; }
    // The nodes of the file's scene (its first one when it names none), in order.
    const std::vector<int>& roots() const { return roots_; }
    const std::vector<AnimationClip>& clips() const { return clips_; }
    const AnimationClip* FindClip(std::string_view name) const;
    int FindNode(std::string_view name) const;

    // Builds the model's nodes under parent, each root a child of it, and returns them; the first part
    // of a node draws on the node itself, further parts on children named "<node>#<n>". Made nodes
    // take the parent's layer.
    std::vector<Node*> Instantiate(Engine& engine, Node& parent) const;

    // The bytes of `file` (its extension says .gltf or .glb); external buffers and images are read from
    // beside it and never from outside its folder. None, with one line naming the file, when refused.
    static std::shared_ptr<Model> FromBytes(std::string_view bytes, const std::string& file);

private:
    friend class GltfReader;
    std::vector<NodeDef> nodes_;
    std::vector<int> roots_;
    std::vector<AnimationClip> clips_;
};

}  // namespace engine
