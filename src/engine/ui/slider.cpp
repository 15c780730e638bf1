/*
 * Keeps one value in a range and shows it through the anchors of a fill and a handle, either of
 * which may be absent. Press and drag both go to FollowPointer, which turns the pointer into a
 * fraction of the track and passes it through SetNormalizedValue and SetValue to Set, where value_
 * is written. The range and direction are plain fields, so writing one moves nothing until the
 * next call that updates the anchors.
 */
#include "engine/ui/slider.h"

#include <cmath>

#include "engine/core/node.h"
#include "engine/ui/pointer_event_data.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_system.h"

namespace engine {

namespace {
bool Reversed(Slider::Direction d) {
    return d == Slider::Direction::RightToLeft || d == Slider::Direction::TopToBottom;
}
int AxisOf(Slider::Direction d) {
    return (d == Slider::Direction::LeftToRight || d == Slider::Direction::RightToLeft) ? 0 : 1;
}
}  // namespace

void Slider::Awake() {
    if (Node* n = FindField(fillRectPath, "fillRect"))
        fill_ = Weak<RectTransform>(n->GetComponent<RectTransform>());
    if (Node* n = FindField(handleRectPath, "handleRect"))
        handle_ = Weak<RectTransform>(n->GetComponent<RectTransform>());
    Set(value_, false);
}

void Slider::SetFillRect(RectTransform* rect) {
    fill_ = Weak<RectTransform>(rect);
    UpdateVisuals();
}

void Slider::SetHandleRect(RectTransform* rect) {
    handle_ = Weak<RectTransform>(rect);
    UpdateVisuals();
}

void Slider::SetValue(float v) {
    Set(v, true);
}
void Slider::SetValueWithoutNotify(float v) {
    Set(v, false);
}

void Slider::Set(float v, bool notify) {
    // The ends may be swapped: minValue 10 and maxValue 0 still clamp to 0..10, while fractions
    // run down from 10, so SetNormalizedValue(0.25) gives 7.5.
    float lo = std::min(minValue, maxValue), hi = std::max(minValue, maxValue);
    if (!std::isfinite(v)) v = lo;
    v = math::Clamp(v, lo, hi);
    if (wholeNumbers) v = std::round(v);
    bool changed = v != value_;
    value_ = v;
    // The anchors move before the event, so a listener finds the slider already up to date.
    UpdateVisuals();
    if (changed && notify) onValueChanged.Raise(value_);
}

float Slider::normalizedValue() const {
    // A range of no length has no fraction, so it is shown as the start.
    if (maxValue == minValue) return 0.f;
    return math::InverseLerp(minValue, maxValue, value_);
}

void Slider::SetNormalizedValue(float t) {
    SetValue(minValue + (maxValue - minValue) * math::Clamp01(t));
}

void Slider::UpdateVisuals() {
    int axis = AxisOf(direction);
    float t = normalizedValue();
    if (RectTransform* f = fill_.get()) {
        Vec2 amin(0.f), amax(1.f);
        // One edge of the fill stays at the starting end: at t 0.3 it spans 0 to 0.3, or 0.7 to 1
        // when reversed.
        if (Reversed(direction))
            amin[axis] = 1.f - t;
        else
            amax[axis] = t;
        f->SetAnchorMin(amin);
        f->SetAnchorMax(amax);
    }
    if (RectTransform* h = handle_.get()) {
        Vec2 amin(0.f), amax(1.f);
        // Both anchors meet at one point along the axis, so they give the handle a place but no
        // length.
        amin[axis] = amax[axis] = Reversed(direction) ? 1.f - t : t;
        h->SetAnchorMin(amin);
        h->SetAnchorMax(amax);
    }
}

void Slider::FollowPointer(const PointerEventData& data) {
    UiSystem* ui = UiSystem::Of(engine());
    if (!ui) return;
    // The track the handle or fill moves in, else the slider itself.
    const RectTransform* track = nullptr;
    if (RectTransform* h = handle_.get(); h && h->node()->parent())
        track = h->node()->parent()->GetComponent<RectTransform>();
    if (!track)
        if (RectTransform* f = fill_.get(); f && f->node()->parent())
            track = f->node()->parent()->GetComponent<RectTransform>();
    if (!track) track = GetComponent<RectTransform>();
    Vec2 local;
    if (!track || !ui->ScreenPointToLocal(track, data.position, local)) return;
    int axis = AxisOf(direction);
    const Rect& r = track->rect();
    float size = r.size()[axis];
    // A track of no length would mean dividing by zero; the value stays as it was.
    if (size <= 0.f) return;
    // Clamped, so a drag past either end holds the value at that end.
    float t = math::Clamp01((local[axis] - r.min()[axis]) / size);
    SetNormalizedValue(Reversed(direction) ? 1.f - t : t);
}

void Slider::OnPointerDown(PointerEventData& data) {
    if (data.button != PointerButton::Left || !IsInteractable()) return;
    data.useDragThreshold = false;  // the handle follows the finger at once
    FollowPointer(data);
}

void Slider::OnDrag(PointerEventData& data) {
    if (data.button != PointerButton::Left || !IsInteractable()) return;
    FollowPointer(data);
}

}  // namespace engine
