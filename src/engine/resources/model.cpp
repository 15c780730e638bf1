/*
 * Finds a model's clips and nodes by name and builds its node tree under a given node. Instantiate
 * keeps the nodes it makes by index, so that children can find their parents.
 */
#include "engine/resources/model.h"

#include "engine/core/engine.h"
#include "engine/core/node.h"
#include "engine/render/mesh_renderer.h"

namespace engine {

// The first match wins; the pointer leads into the model's own list.
const AnimationClip* Model::FindClip(std::string_view name) const {
    for (const AnimationClip& c : clips_)
        if (c.name == name) return &c;
    return nullptr;
}

int Model::FindNode(std::string_view name) const {
    for (size_t i = 0; i < nodes_.size(); ++i)
        if (nodes_[i].name == name) return static_cast<int>(i);
    return -1;
}

namespace {

void Draw(Node& node, const Model::Part& part) {
    node.AddComponent<MeshFilter>()->SetSharedMesh(part.mesh);
    node.AddComponent<MeshRenderer>()->SetSharedMaterial(part.material);
}

}  // namespace

std::vector<Node*> Model::Instantiate(Engine& engine, Node& parent) const {
    std::vector<Node*> made(nodes_.size(), nullptr);
    std::vector<Node*> roots;
    for (size_t i = 0; i < nodes_.size(); ++i) {
        const NodeDef& def = nodes_[i];
        // Needs parents earlier in nodes_: a later one would still be null here.
        Node* under = def.parent >= 0 ? made[def.parent] : &parent;
        Node* n = engine.CreateNode(def.name, under);
        // Copied from the node above, so the layer passes down the tree.
        n->SetLayer(under->layer());
        n->transform().SetLocalPosition(def.position);
        n->transform().SetLocalRotation(def.rotation);
        n->transform().SetLocalScale(def.scale);
        for (size_t p = 0; p < def.parts.size(); ++p) {
            if (p == 0) {
                Draw(*n, def.parts[p]);
                continue;
            }
            // Three parts on "car" give car, car#1 and car#2; the extras aren't returned.
            Node* extra = engine.CreateNode(def.name + "#" + std::to_string(p), n);
            extra->SetLayer(n->layer());
            Draw(*extra, def.parts[p]);
        }
        made[i] = n;
        if (def.parent < 0) roots.push_back(n);
    }
    return roots;
}

}  // namespace engine
