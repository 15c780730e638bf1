/*
 * Maintains the scene tree: a node owns its children and components, a root is owned by its scene,
 * and parent_ is a plain back pointer. Re-parenting takes the owning pointer out with DetachSelf
 * and stores it in the new list. SetActive and SetParent both end in UpdateActiveInHierarchy,
 * which has the engine enable or disable components; callbacks run there may destroy or move
 * nodes, so its walks use weak handles.
 */
#include "engine/core/node.h"

#include <algorithm>

#include "engine/core/engine.h"
#include "engine/core/log.h"

namespace engine {

Node::Node(Engine* engine, std::string name) : engine_(engine), name_(std::move(name)), transform_(this) {}

Node::~Node() {
    // Children go first so that every component leaves the engine's lists before its memory does.
    children_.clear();
    // All components are unregistered and marked dead before clear() frees the first, so no
    // component destructor runs while a sibling is still registered.
    for (auto& c : components_) {
        engine_->Unregister(c.get());
        c->MarkDead();
    }
    components_.clear();
    MarkDead();
}

void Node::SetLayer(int layer) {
    if (layer < 0 || layer > 31) {
        LOG_ERROR("node") << "layer " << layer << " out of range 0..31 on '" << name_ << "'";
        return;
    }
    // Setting the same layer again reports no change.
    if (layer != layer_) transform_.NoteChange();
    layer_ = layer;
}

Node* Node::root() {
    Node* n = this;
    while (n->parent_)
        n = n->parent_;
    return n;
}

Node* Node::CreateChild(std::string name) {
    return engine_->CreateNode(std::move(name), this);
}

void Node::NoteLayoutChange() const {
    if (layoutWatched_ || (parent_ && parent_->layoutWatched_)) engine_->NoteLayoutChange();
}

void Node::SetActive(bool active) {
    if (activeSelf_ == active) return;
    activeSelf_ = active;
    NoteLayoutChange();
    // A root counts as having an active parent. Under an inactive parent only the flag changes,
    // and it takes effect when the parent is activated.
    UpdateActiveInHierarchy(parent_ ? parent_->activeInHierarchy_ : true);
}

void Node::UpdateActiveInHierarchy(bool parentActive) {
    bool now = parentActive && activeSelf_;
    // An unchanged state also ends the descent, since the children depend on nothing else from
    // above.
    if (now == activeInHierarchy_) return;
    // Stored before any callback runs, so that callbacks see the new state and a nested SetActive
    // compares against it.
    activeInHierarchy_ = now;
    Weak<Node> self(this);
    // Components added by these callbacks handle their own lifecycle; walk the ones there now, by
    // handle, since a callback may destroy a sibling and shift the list.
    std::vector<Weak<Component>> comps(components_.size());
    for (size_t i = 0; i < components_.size(); ++i)
        comps[i] = Weak<Component>(components_[i].get());
    for (auto& w : comps) {
        Component* c = w.get();
        // Skips components that an earlier callback destroyed.
        if (!c || c->node() != this) continue;
        if (now)
            engine_->AwakeAndEnable(c);
        else
            engine_->Disable(c, true);
        // self is tested first because the node's own fields may be gone. If the state was
        // flipped, the nested call has already walked the tree with the newer value, and carrying
        // on would undo it.
        if (!self || activeInHierarchy_ != now) return;  // a callback changed things under us
    }
    std::vector<Weak<Node>> kids;
    kids.reserve(children_.size());
    for (auto& ch : children_)
        kids.emplace_back(ch.get());
    // Children destroyed or moved away meanwhile are skipped. Passing the field rather than now
    // gives later children the current state if a child's callback flipped it.
    for (auto& k : kids)
        if (Node* ch = k.get(); ch && ch->parent_ == this) ch->UpdateActiveInHierarchy(activeInHierarchy_);
}

bool Node::IsChildOf(const Node* ancestor) const {
    for (const Node* n = this; n; n = n->parent_)
        if (n == ancestor) return true;
    return false;
}

// The caller must store the returned pointer, as it is the node's only owner. scene_ still names
// the old scene afterwards.
std::unique_ptr<Node> Node::DetachSelf() {
    auto& list = parent_ ? parent_->children_ : scene_->roots_;
    // From the back: teardown removes the last roots and children first.
    auto rit = std::find_if(list.rbegin(), list.rend(), [this](const auto& p) { return p.get() == this; });
    // base() points one past the element found: for the last of three nodes it is end(), and prev
    // gives index 2. The node must be in the list.
    auto it = std::prev(rit.base());
    std::unique_ptr<Node> self = std::move(*it);
    list.erase(it);
    // Counted down while parent_ still names the old parent; SetParent counts up once the new one
    // is set.
    transform_.CountWatchedAbove(-1);
    parent_ = nullptr;
    return self;
}

void Node::SetSceneRecursive(Scene* scene) {
    scene_ = scene;
    for (auto& ch : children_)
        ch->SetSceneRecursive(scene);
}

void Node::MarkTransformsDirty() {
    transform_.MarkDirty();
}

void Node::SetParent(Node* parent, bool worldPositionStays) {
    if (parent == parent_) return;
    if (isBeingDestroyed()) {
        // Its components have had, or will have, their destroy calls; it cannot live on elsewhere.
        LOG_WARN("node") << "'" << name_ << "' is being destroyed and cannot be re-parented";
        return;
    }
    // IsChildOf is true for the node itself, so this also refuses parenting a node to itself. A
    // cycle of owners would be cut off from the scene.
    if (parent && parent->IsChildOf(this)) {
        LOG_ERROR("node") << "cannot parent '" << name_ << "' under its own descendant '" << parent->name_
                          << "'";
        return;
    }
    if (parent && &parent->engine() != engine_) {
        LOG_ERROR("node") << "cannot parent '" << name_ << "' under a node of another engine";
        return;
    }
    // The world pose depends on the old ancestors, so it is read before detaching.
    Vec3 worldPos = transform_.position();
    Quat worldRot = transform_.rotation();
    Vec3 worldScale = transform_.lossyScale();

    Scene* targetScene = parent ? parent->scene_ : scene_;
    NoteLayoutChange();  // leaving its old parent
    std::unique_ptr<Node> self = DetachSelf();
    if (parent) {
        parent->children_.push_back(std::move(self));
        parent_ = parent;
        transform_.CountWatchedAbove(1);
    } else {
        targetScene->roots_.push_back(std::move(self));
    }
    if (targetScene != scene_) SetSceneRecursive(targetScene);
    transform_.MarkDirty();
    NoteLayoutChange();  // joining the new one

    if (worldPositionStays) {
        transform_.SetPosition(worldPos);
        transform_.SetRotation(worldRot);
        Vec3 parentScale = parent ? parent->transform_.lossyScale() : Vec3(1.f);
        // The local scale is the world scale over the parent's: 6 under a parent of 2 becomes 3.
        // Where the parent's scale is zero the world value is kept.
        auto div = [](float a, float b) { return b != 0.f ? a / b : a; };
        transform_.SetLocalScale(Vec3(div(worldScale.x, parentScale.x), div(worldScale.y, parentScale.y),
                                      div(worldScale.z, parentScale.z)));
    }
    // Comes last because its callbacks may destroy this node; no member is touched afterwards.
    UpdateActiveInHierarchy(parent_ ? parent_->activeInHierarchy_ : true);
}

int Node::siblingIndex() const {
    const auto& list = parent_ ? parent_->children_ : scene_->roots_;
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i].get() == this) return static_cast<int>(i);
    return -1;
}

void Node::SetSiblingIndex(int index) {
    auto& list = parent_ ? parent_->children_ : scene_->roots_;
    int current = siblingIndex();
    if (current < 0) return;
    // The clamp lets SetAsLastSibling pass INT_MAX.
    int target = std::clamp(index, 0, static_cast<int>(list.size()) - 1);
    if (target == current) return;
    NoteLayoutChange();
    std::unique_ptr<Node> self = std::move(list[static_cast<size_t>(current)]);
    list.erase(list.begin() + current);
    // target is the index in the finished list: moving A to 2 in [A, B, C] leaves [B, C], and
    // inserting at 2 gives [B, C, A].
    list.insert(list.begin() + target, std::move(self));
}

Node* Node::Find(std::string_view path) const {
    const Node* n = this;
    while (!path.empty()) {
        size_t slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        const Node* next = nullptr;
        for (const auto& ch : n->children_)
            if (ch->name_ == part) {
                next = ch.get();
                break;
            }
        // Only the first child with a matching name is followed; there is no return to a later one
        // of the same name if the rest of the path fails.
        if (!next) return nullptr;
        n = next;
        if (slash == std::string_view::npos) break;
        path.remove_prefix(slash + 1);
    }
    // An empty path finds nothing rather than this node.
    return n == this ? nullptr : const_cast<Node*>(n);
}

Node* Node::FindDeep(std::string_view name) const {
    for (const auto& ch : children_)
        if (ch->name_ == name) return ch.get();
    // Each subtree is searched completely before the next, so a deep match under the first child
    // wins over a grandchild under the second.
    for (const auto& ch : children_)
        if (Node* found = ch->FindDeep(name)) return found;
    return nullptr;
}

Component* Node::Attach(std::unique_ptr<Component> component) {
    if (!component) return nullptr;
    Component* raw = component.get();
    if (raw->node_) {
        LOG_ERROR("node") << "component already belongs to '" << raw->node_->name_ << "'";
        return nullptr;
    }
    // Set before Register and AwakeAndEnable, so code run from them can already reach the node.
    raw->node_ = this;
    components_.push_back(std::move(component));
    engine_->Register(raw);
    // On an inactive node this waits until UpdateActiveInHierarchy switches the node on.
    if (activeInHierarchy_) engine_->AwakeAndEnable(raw);
    return raw;
}

}  // namespace engine
