#pragma once
// A UI class's accessor of one node it uses, found by name below the class's own node (direct children
// first, then depth-first), cached and found again once the cached object is gone. A miss is not
// cached, so a node added later is found on the next access. Pure lookups: nothing is ever created.
//
//   Bound<engine::Node> ccframe{this, "frame"};          // the node
//   Bound<engine::Text> ccText_Text{this, "Text"};       // a component on it
//   Bound<engine::CanvasGroup> ccTips_CanvasGroup{this}; // no name: the class's own node
//
// ccframe.get() is the node or none; ccframe.transform() its transform (a missing node is a fault of
// the layout and not guarded there).
#include <string>
#include <type_traits>
#include <utility>

#include "engine/core/component.h"
#include "engine/core/node.h"
#include "engine/core/object.h"
#include "ui/zp_utils.h"

template <class T>
class Bound {
public:
    explicit Bound(const engine::Component* owner, std::string name = {})
        : owner_(owner), name_(std::move(name)) {}
    Bound(const Bound&) = delete;
    Bound& operator=(const Bound&) = delete;

    T* get() const {
        if (T* cached = cache_.get()) return cached;
        T* found = Lookup();
        if (found) cache_ = engine::Weak<T>(found);
        return found;
    }
    T* operator->() const { return get(); }
    explicit operator bool() const { return get() != nullptr; }
    engine::Transform& transform() const { return node()->transform(); }
    engine::Node* node() const {
        T* t = get();
        if constexpr (std::is_same_v<T, engine::Node>)
            return t;
        else
            return t ? t->node() : nullptr;
    }
    const std::string& name() const { return name_; }

private:
    engine::Node* FindNode() const {
        engine::Node* self = owner_ ? owner_->node() : nullptr;
        if (!self || name_.empty()) return self;
        return ZPUtils::FindSceneNodeByNameInAllChildren(self, name_);
    }
    T* Lookup() const {
        engine::Node* n = FindNode();
        if constexpr (std::is_same_v<T, engine::Node>)
            return n;
        else
            return n ? n->template GetComponent<T>() : nullptr;
    }

    const engine::Component* owner_;
    std::string name_;
    mutable engine::Weak<T> cache_;
};
