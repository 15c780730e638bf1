/*
 * Turns a value and a size into the handle's anchors, and a pointer position back into a value.
 * The value setters end in Set, which clamps, stores, moves the handle and then notifies. A press
 * that lands on the track decides which point of the handle is held and keeps it in grab_; drags
 * then solve for the value that holds that point under the pointer, so OnDrag relies on the press
 * before it.
 */
#include "engine/ui/scrollbar.h"

#include <cmath>

#include "engine/core/node.h"
#include "engine/ui/pointer_event_data.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_system.h"

namespace engine {

namespace {
bool Reversed(Scrollbar::Direction d) {
    return d == Scrollbar::Direction::RightToLeft || d == Scrollbar::Direction::TopToBottom;
}
int AxisOf(Scrollbar::Direction d) {
    return (d == Scrollbar::Direction::LeftToRight || d == Scrollbar::Direction::RightToLeft) ? 0 : 1;
}
}  // namespace

void Scrollbar::Awake() {
    if (Node* n = FindField(handleRectPath, "handleRect"))
        handle_ = Weak<RectTransform>(n->GetComponent<RectTransform>());
    Set(value_, false);
}

void Scrollbar::SetHandleRect(RectTransform* rect) {
    handle_ = Weak<RectTransform>(rect);
    UpdateVisuals();
}

void Scrollbar::SetValue(float v) {
    Set(v, true);
}
void Scrollbar::SetValueWithoutNotify(float v) {
    Set(v, false);
}

void Scrollbar::SetSize(float s) {
    size_ = std::isfinite(s) ? math::Clamp01(s) : 0.f;
    UpdateVisuals();
}

void Scrollbar::Set(float v, bool notify) {
    if (!std::isfinite(v)) v = 0.f;
    v = math::Clamp01(v);
    bool changed = v != value_;
    value_ = v;
    // Stored and drawn before the event, so a listener reads the new state.
    UpdateVisuals();
    if (changed && notify) onValueChanged.Raise(value_);
}

void Scrollbar::UpdateVisuals() {
    RectTransform* h = handle_.get();
    if (!h) return;
    int axis = AxisOf(direction);
    // The handle's near end travels only the part of the track it does not cover: value 0.25 and
    // size 0.2 give anchors 0.2 to 0.4, or 0.6 to 0.8 when reversed.
    float start = value_ * (1.f - size_);
    if (Reversed(direction)) start = 1.f - size_ - start;
    Vec2 amin(0.f), amax(1.f);
    amin[axis] = start;
    amax[axis] = start + size_;
    h->SetAnchorMin(amin);
    h->SetAnchorMax(amax);
}

const RectTransform* Scrollbar::Track() const {
    if (RectTransform* h = handle_.get(); h && h->node()->parent())
        if (const RectTransform* t = h->node()->parent()->GetComponent<RectTransform>()) return t;
    return GetComponent<RectTransform>();
}

bool Scrollbar::PointerAlong(const PointerEventData& data, float& t) const {
    UiSystem* ui = UiSystem::Of(engine());
    const RectTransform* track = Track();
    Vec2 local;
    if (!ui || !track || !ui->ScreenPointToLocal(track, data.position, local)) return false;
    int axis = AxisOf(direction);
    const Rect& r = track->rect();
    float length = r.size()[axis];
    if (length <= 0.f) return false;
    // Left unclamped: past the ends t falls below 0 or above 1, and Set clamps the value made from
    // it.
    t = (local[axis] - r.min()[axis]) / length;
    if (Reversed(direction)) t = 1.f - t;
    return true;
}

void Scrollbar::MoveHandleTo(float t) {
    // A handle as long as the track has nowhere to go.
    if (size_ >= 1.f) return;
    // The start formula solved for the value: size 0.2, grab_ 0.25 and t 0.65 give (0.65 - 0.05) /
    // 0.8 = 0.75.
    SetValue((t - grab_ * size_) / (1.f - size_));
}

void Scrollbar::OnPointerDown(PointerEventData& data) {
    if (data.button != PointerButton::Left || !IsInteractable()) return;
    data.useDragThreshold = false;
    float t = 0.f;
    if (!PointerAlong(data, t)) return;
    // t already runs in the value's direction, so it is compared with the unreversed start.
    float start = value_ * (1.f - size_);
    if (size_ > 0.f && t >= start && t <= start + size_) {
        // Taken by the handle: it keeps the point under the pointer there while dragged.
        grab_ = (t - start) / size_;
        return;
    }
    grab_ = 0.5f;
    MoveHandleTo(t);
}

void Scrollbar::OnDrag(PointerEventData& data) {
    if (data.button != PointerButton::Left || !IsInteractable()) return;
    float t = 0.f;
    if (PointerAlong(data, t)) MoveHandleTo(t);
}

}  // namespace engine
