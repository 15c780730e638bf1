#pragma once
// A scene object: name, active flag, layer, tag, a transform, ordered children and the components
// it owns. Nodes are made by Engine::CreateNode (or CreateChild) and destroyed through the engine.
#include <climits>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/transform.h"
#include "engine/core/type_cast.h"

namespace engine {

class Component;
class Engine;
class Scene;

class Node : public Object {
public:
    ~Node() override;

    const std::string& name() const { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }
    int layer() const { return layer_; }
    // 0..31; other values are refused with a log line.
    void SetLayer(int layer);
    const std::string& tag() const { return tag_; }
    void SetTag(std::string tag) { tag_ = std::move(tag); }
    bool CompareTag(std::string_view tag) const { return tag_ == tag; }

    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const { return activeInHierarchy_; }
    void SetActive(bool active);

    Transform& transform() { return transform_; }
    const Transform& transform() const { return transform_; }
    Engine& engine() const { return *engine_; }
    Scene* scene() const { return scene_; }

    // --- Hierarchy ---
    Node* parent() const { return parent_; }
    Node* root();
    size_t childCount() const { return children_.size(); }
    Node* child(size_t index) const { return index < children_.size() ? children_[index].get() : nullptr; }
    Node* CreateChild(std::string name = "");
    // Re-parents this node (nullptr: a root of its scene). worldPositionStays keeps the world pose;
    // otherwise the local pose is kept.
    void SetParent(Node* parent, bool worldPositionStays = true);
    int siblingIndex() const;
    void SetSiblingIndex(int index);
    void SetAsFirstSibling() { SetSiblingIndex(0); }
    void SetAsLastSibling() { SetSiblingIndex(INT_MAX); }
    bool IsChildOf(const Node* ancestor) const;  // true for the node itself too

    // Direct child by name, or a relative path "a/b/c"; inactive nodes included.
    Node* Find(std::string_view path) const;
    // By name among the direct children first, then depth-first through the whole subtree.
    Node* FindDeep(std::string_view name) const;

    // --- Components ---
    template <class T, class... Args>
    T* AddComponent(Args&&... args) {
        auto component = std::make_unique<T>(std::forward<Args>(args)...);
        T* raw = component.get();
        Attach(std::move(component));
        return raw;
    }
    // Takes ownership of a component made elsewhere (a factory by type name, say).
    Component* AddComponent(std::unique_ptr<Component> component) { return Attach(std::move(component)); }

    template <class T>
    T* GetComponent() const {
        for (const auto& c : components_)
            if (auto* t = CachedCast<T>(c.get())) return t;
        return nullptr;
    }
    template <class T>
    void GetComponents(std::vector<T*>& out) const {
        for (const auto& c : components_)
            if (auto* t = CachedCast<T>(c.get())) out.push_back(t);
    }
    // This node first, then its subtree depth-first; inactive nodes skipped unless asked for.
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const {
        if (!includeInactive && !activeInHierarchy_) return nullptr;
        if (auto* t = GetComponent<T>()) return t;
        for (const auto& ch : children_)
            if (auto* t = ch->GetComponentInChildren<T>(includeInactive)) return t;
        return nullptr;
    }
    template <class T>
    void GetComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const {
        if (!includeInactive && !activeInHierarchy_) return;
        GetComponents<T>(out);
        for (const auto& ch : children_)
            ch->GetComponentsInChildren<T>(out, includeInactive);
    }
    // This node first, then its ancestors.
    template <class T>
    T* GetComponentInParent() const {
        for (const Node* n = this; n; n = n->parent_)
            if (auto* t = n->GetComponent<T>()) return t;
        return nullptr;
    }
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

    // Set by the UI on every node it lays out. From then on a change of the node's activity, parent,
    // children, components or local position bumps Engine::layoutChanges, so the UI lays out again
    // only after something that can move a rect or change what it draws.
    void WatchLayout() { layoutWatched_ = true; }
    bool layoutWatched() const { return layoutWatched_; }

private:
    friend class Engine;
    friend class Scene;
    friend class Transform;

    Node(Engine* engine, std::string name);
    Component* Attach(std::unique_ptr<Component> component);
    void UpdateActiveInHierarchy(bool parentActive);
    void SetSceneRecursive(Scene* scene);
    std::unique_ptr<Node> DetachSelf();
    void MarkTransformsDirty();
    // When this node or its parent is watched: a node the layout skipped as inactive counts by its parent.
    void NoteLayoutChange() const;

    Engine* engine_;
    Scene* scene_ = nullptr;
    Node* parent_ = nullptr;
    std::string name_;
    std::string tag_ = "Untagged";
    int layer_ = 0;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = true;
    bool layoutWatched_ = false;
    Transform transform_;
    std::vector<std::unique_ptr<Node>> children_;
    std::vector<std::unique_ptr<Component>> components_;
};

template <class T>
T* Component::GetComponent() const {
    return node_ ? node_->GetComponent<T>() : nullptr;
}

}  // namespace engine
