/*
 * Keeps a chosen index into a list of text options and builds the popup from nodes each time it
 * opens. Show creates a blocker under the root canvas and, one sorting order above it, a list with
 * one item per option. Each of these carries a DropdownItem, whose left click comes back as Pick
 * or Hide. A pick closes the popup first and then goes through Set, which clamps the index,
 * refreshes the caption and raises the event. The popup is held by weak references, and the list's
 * alone decides whether the dropdown is expanded.
 */
#include "engine/ui/dropdown.h"

#include <algorithm>

#include "engine/core/engine.h"
#include "engine/core/node.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic_raycaster.h"
#include "engine/ui/image.h"
#include "engine/ui/pointer_event_data.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"

namespace engine {

namespace {
// Above anything a layout sorts itself to.
constexpr int kListOrder = 30000;
}  // namespace

// One option of the open list, or the blocker behind it (index -1).
class DropdownItem : public Component, public IPointerClickHandler {
public:
    // Weak because the blocker hangs under the root canvas and can outlast the dropdown; a click
    // then finds no owner and does nothing.
    Weak<Dropdown> owner;
    int index = -1;
    void OnPointerClick(PointerEventData& data) override {
        if (data.button != PointerButton::Left) return;
        if (Dropdown* d = owner.get()) {
            if (index >= 0)
                d->Pick(index);
            else
                d->Hide();
        }
    }
};

namespace {
Node* Overlay(Node* parent, const std::string& name, int order) {
    Node* n = parent->CreateChild(name);
    n->AddComponent<RectTransform>();
    auto* c = n->AddComponent<Canvas>();
    c->overrideSorting = true;
    c->sortingOrder = order;
    n->AddComponent<GraphicRaycaster>();
    return n;
}
}  // namespace

void Dropdown::Awake() {
    // When no node is found, a caption given earlier through SetCaptionText stays.
    if (Node* n = FindField(captionTextPath, "captionText")) caption_ = Weak<Text>(n->GetComponent<Text>());
    // Setting the value to itself clamps it to the options present by now and fills the caption,
    // without an event.
    Set(value_, false);
}

void Dropdown::OnDisable() {
    Hide();
}

void Dropdown::SetCaptionText(Text* text) {
    caption_ = Weak<Text>(text);
    RefreshShownValue();
}

void Dropdown::SetValue(int v) {
    Set(v, true);
}
void Dropdown::SetValueWithoutNotify(int v) {
    Set(v, false);
}

void Dropdown::Set(int v, bool notify) {
    // With 3 options, 7 becomes 2 and -1 becomes 0. The change is judged after clamping, so asking
    // for 7 while 2 is chosen raises nothing.
    v = options.empty() ? 0 : std::clamp(v, 0, int(options.size()) - 1);
    bool changed = v != value_;
    value_ = v;
    RefreshShownValue();
    // Raised last, so a listener already sees the new value and caption.
    if (changed && notify) onValueChanged.Raise(value_);
}

void Dropdown::AddOptions(const std::vector<std::string>& more) {
    options.insert(options.end(), more.begin(), more.end());
    RefreshShownValue();
}

void Dropdown::ClearOptions() {
    options.clear();
    // Goes back to 0 without raising onValueChanged.
    value_ = 0;
    RefreshShownValue();
}

void Dropdown::RefreshShownValue() {
    // The index is checked because options is public and can shrink without passing through Set;
    // an index out of range shows an empty caption.
    if (Text* t = caption_.get())
        t->SetText(value_ >= 0 && value_ < int(options.size()) ? options[size_t(value_)] : std::string());
}

void Dropdown::OnPointerClick(PointerEventData& data) {
    if (data.button != PointerButton::Left || !IsInteractable()) return;
    if (isExpanded())
        Hide();
    else
        Show();
}

void Dropdown::Show() {
    if (isExpanded() || !IsInteractable() || options.empty()) return;
    Canvas* canvas = nullptr;
    for (Node* n = node(); n && !canvas; n = n->parent())
        if (auto* c = n->GetComponent<Canvas>(); c && c->isActiveAndEnabled()) canvas = c;
    auto* own = GetComponent<RectTransform>();
    if (!canvas || !own) return;
    // A nested canvas may cover only part of the screen area, so the blocker goes under the root
    // one.
    canvas = canvas->rootCanvas();

    // The blocker covers the whole canvas, just under the list.
    Node* blocker = Overlay(canvas->node(), "Blocker", kListOrder - 1);
    auto* brt = blocker->GetComponent<RectTransform>();
    brt->SetAnchorMin(Vec2(0.f));
    brt->SetAnchorMax(Vec2(1.f));
    brt->SetSizeDelta(Vec2(0.f));
    blocker->AddComponent<Image>()->SetColor(Color::Clear());
    // Its index stays -1, so a click on it hides the list and picks nothing.
    auto* bi = blocker->AddComponent<DropdownItem>();
    bi->owner = Weak<Dropdown>(this);
    blocker_ = Weak<Node>(blocker);

    // Items are as tall as the dropdown itself, or 30 when it has no height yet.
    float itemHeight = own->rect().height > 0.f ? own->rect().height : 30.f;
    Node* list = Overlay(node(), "Dropdown List", kListOrder);
    auto* lrt = list->GetComponent<RectTransform>();
    // Anchored along the dropdown's bottom edge with the pivot at the list's top, the list hangs
    // below it at the same width. Three options of height 30 make it 90 tall.
    lrt->SetAnchorMin(Vec2(0.f, 0.f));
    lrt->SetAnchorMax(Vec2(1.f, 0.f));
    lrt->SetPivot(Vec2(0.5f, 1.f));
    lrt->SetSizeDelta(Vec2(0.f, itemHeight * float(options.size())));
    lrt->SetAnchoredPosition(Vec2(0.f));
    list->AddComponent<Image>();
    Text* caption = caption_.get();
    for (size_t i = 0; i < options.size(); ++i) {
        Node* item = list->CreateChild("Item " + std::to_string(i) + ": " + options[i]);
        auto* irt = item->AddComponent<RectTransform>();
        irt->SetAnchorMin(Vec2(0.f, 1.f));
        irt->SetAnchorMax(Vec2(1.f, 1.f));
        irt->SetPivot(Vec2(0.5f, 1.f));
        irt->SetSizeDelta(Vec2(0.f, itemHeight));
        // Items stack downwards from the list's top: at height 30, item 2 sits at -60.
        irt->SetAnchoredPosition(Vec2(0.f, -itemHeight * float(i)));
        item->AddComponent<Image>()->SetColor(int(i) == value_ ? Color(0.8f, 0.8f, 0.8f, 1.f)
                                                               : Color::White());
        auto* di = item->AddComponent<DropdownItem>();
        di->owner = Weak<Dropdown>(this);
        di->index = int(i);
        Node* label = item->CreateChild("Item Label");
        auto* trt = label->AddComponent<RectTransform>();
        trt->SetAnchorMin(Vec2(0.f));
        trt->SetAnchorMax(Vec2(1.f));
        trt->SetSizeDelta(Vec2(-20.f, 0.f));
        auto* t = label->AddComponent<Text>();
        t->SetText(options[i]);
        // The item's image behind the label takes the hit instead.
        t->raycastTarget = false;
        t->alignment = TextAnchor::MiddleLeft;
        if (caption) {
            t->font = caption->font;
            t->SetFontSize(caption->fontSize());
            t->SetColor(caption->color());
        } else {
            t->SetColor(Color::Black());
        }
    }
    // Stored last, so isExpanded turns true only once the list is complete.
    list_ = Weak<Node>(list);
}

void Dropdown::Hide() {
    if (Node* l = list_.get()) l->engine().Destroy(l);
    if (Node* b = blocker_.get()) b->engine().Destroy(b);
    // Hidden at once; the nodes go at the end of the frame.
    if (Node* l = list_.get()) l->SetActive(false);
    if (Node* b = blocker_.get()) b->SetActive(false);
    // Dropped now rather than when the nodes go, so isExpanded is false at once and Show can build
    // a new list in the same frame.
    list_.reset();
    blocker_.reset();
}

void Dropdown::Pick(int index) {
    // Closing first means a listener of onValueChanged finds the list shut and can open it again
    // without this call hiding it. Picking the current option just closes the list.
    Hide();
    SetValue(index);
}

}  // namespace engine
