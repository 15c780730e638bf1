#pragma once
// Pointer event dispatch: turns the frame's pointer steps into down, up, click, begin-drag, drag,
// end-drag, enter and exit events on the nodes under the pointer. Each event goes to the nearest node up
// the tree from the hit that handles it. A press that turns into a drag of another handler loses its
// click; a press whose own handler takes the drag keeps it.
#include <exception>
#include <map>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/node.h"
#include "engine/core/object.h"
#include "engine/input/input.h"
#include "engine/ui/pointer_event_data.h"

namespace engine {

class UiSystem;

class EventSystem {
public:
    explicit EventSystem(UiSystem& ui) : ui_(ui) {}

    // Screen pixels a pressed pointer must move before a drag begins.
    float dragThreshold = 10.f;

    void Process(const std::vector<PointerSample>& samples);
    void Process(const PointerSample& sample);

    // The object with focus (an input field being edited); a press elsewhere deselects it.
    Node* currentSelected() const { return selected_.get(); }
    void SetSelected(Node* node);

    // The pointer's current data; none for a pointer never seen.
    const PointerEventData* pointer(int pointerId) const;
    bool IsPointerOverUi(int pointerId = Input::kMouseLeft) const;

    // The nearest node from node upwards with an enabled component implementing I; none if no such node.
    template <class I>
    static Node* FindHandler(Node* node);
    // Calls fn on every enabled I of node; false when it has none.
    template <class I, class Fn>
    static bool Execute(Node* node, Fn fn);

private:
    void Down(PointerEventData& data);
    void Move(PointerEventData& data);
    void Up(PointerEventData& data);
    void UpdateHover(PointerEventData& data, Node* hit);
    void Release(PointerEventData& data, Node* hit);

    UiSystem& ui_;
    std::map<int, PointerEventData> pointers_;
    std::map<int, std::vector<Weak<Node>>> hovered_;
    Weak<Node> selected_;
};

template <class I>
Node* EventSystem::FindHandler(Node* node) {
    for (Node* n = node; n; n = n->parent())
        for (const auto& c : n->components())
            if (c->isActiveAndEnabled() && !c->isBeingDestroyed() && dynamic_cast<I*>(c.get())) return n;
    return nullptr;
}

template <class I, class Fn>
bool EventSystem::Execute(Node* node, Fn fn) {
    if (!node) return false;
    // Handlers may add, remove or destroy components; call the ones there now that are still alive.
    std::vector<Weak<Component>> targets;
    for (const auto& c : node->components())
        if (dynamic_cast<I*>(c.get())) targets.emplace_back(c.get());
    bool any = false;
    for (auto& w : targets) {
        Component* c = w.get();
        if (!c || !c->isActiveAndEnabled()) continue;
        any = true;
        try {
            fn(*dynamic_cast<I*>(c));
        } catch (const std::exception& e) {
            LOG_ERROR("ui") << "pointer handler on '" << c->name() << "' threw: " << e.what();
        }
    }
    return any;
}

}  // namespace engine
