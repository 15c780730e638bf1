#pragma once
// Builds nodes from prefab entries. The whole tree is built inactive and its component fields are read
// before anything wakes, so Awake and OnEnable see finished nodes with their fields set.
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "engine/core/node.h"
#include "engine/prefab/node_path.h"
#include "engine/prefab/prefab.h"

namespace engine {

class Engine;
class Resources;

class PrefabInstantiator {
public:
    PrefabInstantiator(Resources& resources, Engine& engine) : resources_(resources), engine_(engine) {}

    // One root entry of a prefab (or scene) under parent (none: a root of the active scene). The node
    // stays inactive until Activate.
    Node* Build(const Prefab& prefab, const PrefabNode& entry, Node* parent);
    // Gives every built root its active state; components wake here.
    void Activate();

private:
    struct Top {
        Weak<Node> node;
        bool active;
    };
    Node* BuildEntry(const Prefab& file, const PrefabNode& entry, Node* parent, bool top, bool fileRoot,
                     const std::optional<std::string>& rename);
    void ApplyFields(const Prefab& file, const PrefabNode& entry, Node& node, bool top);
    void AddComponents(const Prefab& file, const PrefabNode& entry, Node& node);
    void SetActive(Node& node, bool active, bool top);
    void AddModel(const Prefab& file, const PrefabNode& entry, Node& node);
    // A node the entry's model made under parent with the entry's name, which the entry then dresses.
    Node* ModelNode(const PrefabNode& entry, Node* parent) const;

    Resources& resources_;
    Engine& engine_;
    std::vector<std::string> nesting_;  // prefab paths being built, to refuse a prefab inside itself
    std::vector<Top> tops_;
    NodePath path_;  // of the entry being built, for messages
    std::vector<Weak<Node>> modelNodes_;
};

}  // namespace engine
