/*
 * Turns pointer samples into handler calls on UI nodes, keeping one record per pointer id between
 * samples. Process updates the record's position and delta, then hands it to Down, Move or Up,
 * which raycast at that position. Down settles which nodes own the press and the drag, Move may
 * start the drag and take the click away, and Up delivers the release through Release, which
 * clears that ownership. Nodes are held weakly and fetched again after handlers have run, because
 * a handler may destroy them.
 */
#include "engine/ui/event_system.h"

#include <algorithm>

#include "engine/core/engine.h"
#include "engine/ui/event_handlers.h"
#include "engine/ui/ui_system.h"

namespace engine {

namespace {
constexpr double kDoubleClickSeconds = 0.3;
}

const PointerEventData* EventSystem::pointer(int pointerId) const {
    auto it = pointers_.find(pointerId);
    return it == pointers_.end() ? nullptr : &it->second;
}

// Answers from the pointer's last processed sample, without a new raycast; a pointer not on record
// gives false.
bool EventSystem::IsPointerOverUi(int pointerId) const {
    const PointerEventData* p = pointer(pointerId);
    return p && p->pointerCurrentRaycast.isValid();
}

void EventSystem::SetSelected(Node* node) {
    if (selected_.get() == node) return;
    Node* old = selected_.get();
    // Swapped before the old node is told, so an OnDeselect handler that asks sees the new
    // selection, and one that selects something else has the last word.
    selected_ = Weak<Node>(node);
    if (old) Execute<IDeselectHandler>(old, [](IDeselectHandler& h) { h.OnDeselect(); });
}

void EventSystem::Process(const std::vector<PointerSample>& samples) {
    // A handler may queue nothing here: the list belongs to this frame's input.
    for (const PointerSample& s : samples)
        Process(s);
}

void EventSystem::Process(const PointerSample& sample) {
    // A known pointer's record is left as it is, so its press and drag state carry over from
    // sample to sample.
    auto [it, fresh] = pointers_.try_emplace(sample.pointerId);
    PointerEventData& data = it->second;
    if (fresh) {
        data.pointerId = sample.pointerId;
        // Starting at the sample's own position makes the first delta zero instead of the distance
        // from the origin.
        data.position = sample.position;
    }
    data.button = sample.button;
    data.isTouch = sample.isTouch;
    data.delta = sample.position - data.position;
    data.position = sample.position;
    switch (sample.action) {
        case PointerSample::Action::Down:
            Down(data);
            break;
        case PointerSample::Action::Up:
            Up(data);
            break;
        case PointerSample::Action::Move:
            Move(data);
            // The mouse's other buttons share its position and drag with it.
            if (sample.pointerId == Input::kMouseLeft && !sample.isTouch)
                for (int id : {-2, -3})
                    if (auto other = pointers_.find(id);
                        other != pointers_.end() && other->second.isPressed) {
                        // Measured from that button's own last position, since the code above has
                        // moved only the left button's record.
                        other->second.delta = sample.position - other->second.position;
                        other->second.position = sample.position;
                        Move(other->second);
                    }
            break;
    }
    // A touch that lifted is forgotten, as its finger is.
    if (sample.isTouch && sample.action == PointerSample::Action::Up) {
        // Erased only after Up has returned, because data refers to the record inside pointers_.
        hovered_.erase(sample.pointerId);
        pointers_.erase(sample.pointerId);
    }
}

void EventSystem::Down(PointerEventData& data) {
    RaycastResult hit = ui_.Raycast(data.position);
    data.pointerCurrentRaycast = hit;
    data.pointerPressRaycast = hit;
    data.pressPosition = data.position;
    data.delta = Vec2(0.f);
    data.eligibleForClick = true;
    data.dragging = false;
    data.useDragThreshold = true;
    data.isPressed = true;
    Node* hitNode = hit.node.get();
    // The mouse's other buttons share the left one's position, so letting them update hover as
    // well would send enter and exit events twice.
    if (data.pointerId == Input::kMouseLeft || data.isTouch) UpdateHover(data, hitNode);
    // A press on nothing, or outside the selected node's subtree, drops the selection. This comes
    // before the down handlers, so one of them can select its node anew.
    if (Node* sel = selected_.get(); sel && (!hitNode || !hitNode->IsChildOf(sel))) SetSelected(nullptr);

    Node* pressed = hitNode ? FindHandler<IPointerDownHandler>(hitNode) : nullptr;
    bool hasDown = pressed != nullptr;
    // A node that handles clicks but not presses still becomes the press target, since Release
    // compares that target with the click handler. hasDown records that there is no down handler
    // to call.
    if (!pressed && hitNode) pressed = FindHandler<IPointerClickHandler>(hitNode);
    double now = ui_.engine().time().unscaledTime();
    if (pressed && data.pointerPress.Is(pressed) && now - data.clickTime < kDoubleClickSeconds)
        ++data.clickCount;
    else
        data.clickCount = 1;
    data.clickTime = now;
    // Set before the handlers run, so they see the press is theirs.
    data.pointerPress = Weak<Node>(pressed);
    data.rawPointerPress = Weak<Node>(hitNode);
    // Looked up apart from the press, so a button inside a draggable panel takes the press while
    // the panel takes the drag.
    data.pointerDrag = Weak<Node>(hitNode ? FindHandler<IDragHandler>(hitNode) : nullptr);
    if (hasDown)
        Execute<IPointerDownHandler>(pressed, [&](IPointerDownHandler& h) { h.OnPointerDown(data); });
}

void EventSystem::Move(PointerEventData& data) {
    RaycastResult hit = ui_.Raycast(data.position);
    data.pointerCurrentRaycast = hit;
    if (data.pointerId == Input::kMouseLeft || data.isTouch) UpdateHover(data, hit.node.get());
    if (!data.isPressed) return;
    Node* drag = data.pointerDrag.get();
    if (!drag) return;
    // The distance runs from the press point, not from the last sample, so slow movement adds up.
    // With a threshold of 10, a move of (6, 8) has length 10 and starts the drag.
    if (!data.dragging &&
        (!data.useDragThreshold || glm::length(data.position - data.pressPosition) >= dragThreshold)) {
        data.dragging = true;
        Execute<IBeginDragHandler>(drag, [&](IBeginDragHandler& h) { h.OnBeginDrag(data); });
        Node* press = data.pointerPress.get();
        if (press != drag) {
            // The drag belongs to someone else: the press ends here, without a click.
            if (press) Execute<IPointerUpHandler>(press, [&](IPointerUpHandler& h) { h.OnPointerUp(data); });
            data.eligibleForClick = false;
            // With the press cleared, Release will not send a second pointer-up to that node.
            data.pointerPress.reset();
            data.rawPointerPress.reset();
        }
    }
    // The sample that starts a drag also sends its first OnDrag. The node is fetched again because
    // OnBeginDrag or OnPointerUp may have destroyed it.
    if (data.dragging)
        if (Node* d = data.pointerDrag.get())
            Execute<IDragHandler>(d, [&](IDragHandler& h) { h.OnDrag(data); });
}

void EventSystem::Up(PointerEventData& data) {
    if (!data.isPressed) return;  // a release whose press went elsewhere (outside the window, say)
    RaycastResult hit = ui_.Raycast(data.position);
    data.pointerCurrentRaycast = hit;
    Release(data, hit.node.get());
    // A lifted finger is over nothing, so the nodes it hovered get their exit events; the mouse
    // stays over whatever it was released on.
    if (data.isTouch)
        UpdateHover(data, nullptr);
    else if (data.pointerId == Input::kMouseLeft)
        UpdateHover(data, hit.node.get());
}

void EventSystem::Release(PointerEventData& data, Node* hitNode) {
    Node* press = data.pointerPress.get();
    if (press) Execute<IPointerUpHandler>(press, [&](IPointerUpHandler& h) { h.OnPointerUp(data); });
    // The pointer-up handler may have destroyed the node, so it is fetched again before the click.
    press = data.pointerPress.get();
    Node* clickHandler = hitNode ? FindHandler<IPointerClickHandler>(hitNode) : nullptr;
    // A click needs the release to lead to the same node as the press: pressing one button and
    // letting go over another clicks neither.
    if (press && press == clickHandler && data.eligibleForClick)
        Execute<IPointerClickHandler>(press, [&](IPointerClickHandler& h) { h.OnPointerClick(data); });
    if (data.dragging)
        if (Node* d = data.pointerDrag.get())
            Execute<IEndDragHandler>(d, [&](IEndDragHandler& h) { h.OnEndDrag(data); });
    // Cleared after the handlers, which can still read the press and drag nodes from data.
    data.pointerPress.reset();
    data.rawPointerPress.reset();
    data.pointerDrag.reset();
    data.eligibleForClick = false;
    data.dragging = false;
    data.isPressed = false;
}

// Hover covers the hit node and its ancestors. Moving between two children of one panel therefore
// exits the first child and enters the second, while the panel hears nothing.
void EventSystem::UpdateHover(PointerEventData& data, Node* hit) {
    std::vector<Node*> chain;
    for (Node* n = hit; n; n = n->parent())
        chain.push_back(n);
    auto& old = hovered_[data.pointerId];
    std::vector<Weak<Node>> leaving;
    for (auto& w : old)
        if (Node* n = w.get(); n && std::find(chain.begin(), chain.end(), n) == chain.end())
            leaving.push_back(w);
    std::vector<Node*> entering;
    for (Node* n : chain)
        if (std::none_of(old.begin(), old.end(), [n](const Weak<Node>& w) { return w.get() == n; }))
            entering.push_back(n);
    // The new state is stored before any handler runs. The leaving and entering nodes are kept in
    // separate weak lists, so a node destroyed by an earlier handler is skipped.
    old.clear();
    for (Node* n : chain)
        old.emplace_back(n);
    data.pointerEnter = Weak<Node>(hit);
    std::vector<Weak<Node>> enterWeak(entering.begin(), entering.end());
    // Exits go out before enters, and both run from the innermost node outwards.
    for (auto& w : leaving)
        if (Node* n = w.get())
            Execute<IPointerExitHandler>(n, [&](IPointerExitHandler& h) { h.OnPointerExit(data); });
    for (auto& w : enterWeak)
        if (Node* n = w.get())
            Execute<IPointerEnterHandler>(n, [&](IPointerEnterHandler& h) { h.OnPointerEnter(data); });
}

}  // namespace engine
