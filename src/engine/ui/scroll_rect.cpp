/*
 * Moves a content rect behind a viewport, by dragging, by gliding and by setting a normalized
 * position. ComputeBounds measures both rects and Offset tells how far the content must shift to
 * cover the view again; the movement code builds on these two. A drag works from the pointer and
 * content positions noted at its start, while LateUpdate samples the speed of the drag and, after
 * release, uses it for the glide and the pull back to the edges. onValueChanged follows each
 * position change made here.
 */
#include "engine/ui/scroll_rect.h"

#include <cmath>
#include <limits>

#include "engine/core/engine.h"
#include "engine/core/node.h"
#include "engine/ui/pointer_event_data.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/selectable.h"
#include "engine/ui/ui_system.h"

namespace engine {

namespace {
// Past the end the content moves less and less the further it goes.
float RubberDelta(float overStretching, float viewSize) {
    if (viewSize <= 0.f) return 0.f;
    // Grows towards viewSize without reaching it: 100 past the end of a 200 view gives (1 - 1 /
    // 1.275) x 200, about 43.
    return (1.f - 1.f / (std::fabs(overStretching) * 0.55f / viewSize + 1.f)) * viewSize *
           math::Sign(overStretching);
}
}  // namespace

void ScrollRect::Awake() {
    if (Node* n = FindNodeField(*this, contentPath, "scroll view", "content"))
        content_ = Weak<RectTransform>(n->GetComponent<RectTransform>());
    if (Node* n = FindNodeField(*this, viewportPath, "scroll view", "viewport"))
        viewport_ = Weak<RectTransform>(n->GetComponent<RectTransform>());
}

void ScrollRect::OnDisable() {
    dragging_ = false;
    velocity_ = Vec2(0.f);
}

RectTransform* ScrollRect::viewport() const {
    if (RectTransform* v = viewport_.get()) return v;
    return GetComponent<RectTransform>();
}

// False without a content or a viewport, with b left untouched.
bool ScrollRect::ComputeBounds(Bounds& b) const {
    RectTransform* c = content_.get();
    RectTransform* v = viewport();
    if (!c || !v) return false;
    // Before the first layout pass rect() holds no result yet, so one is run on demand.
    if (!v->laidOut())
        if (UiSystem* ui = UiSystem::Of(engine())) ui->UpdateLayout();
    b.view = v->rect();
    // The content from its own fields, so a position set this frame counts at once.
    Rect parent = v->rect();
    if (Node* p = c->node()->parent(); p && p != v->node())
        if (auto* prt = p->GetComponent<RectTransform>()) parent = prt->rect();
    RectLayoutResult r = ComputeRect(parent, c->anchorMin(), c->anchorMax(), c->pivot(),
                                     c->anchoredPosition(), c->sizeDelta());
    Vec2 min = r.rect.min(), max = r.rect.max();
    // Content smaller than the view is treated as filling it, around its pivot.
    for (int a = 0; a < 2; ++a) {
        // The gap is shared out by the pivot: a content of 100 in a view of 300 with pivot 1 grows
        // by 200 at its min edge only, so its max edge stays put.
        float diff = b.view.size()[a] - (max[a] - min[a]);
        if (diff > 0.f) {
            min[a] -= diff * c->pivot()[a];
            max[a] += diff * (1.f - c->pivot()[a]);
        }
    }
    b.content = Rect::MinMax(min, max);
    return true;
}

// The shift that closes the gap left after moving the content by delta; 0 on an axis that is off
// or still covered. With a view from 0 to 100 and content from 0 to 300, a delta of 20 gives -20.
Vec2 ScrollRect::Offset(const Bounds& b, Vec2 delta) const {
    Vec2 offset(0.f);
    if (movementType == MovementType::Unrestricted) return offset;
    Vec2 min = b.content.min(), max = b.content.max();
    if (horizontal) {
        min.x += delta.x, max.x += delta.x;
        if (min.x > b.view.x)
            offset.x = b.view.x - min.x;
        else if (max.x < b.view.xMax())
            offset.x = b.view.xMax() - max.x;
    }
    if (vertical) {
        min.y += delta.y, max.y += delta.y;
        if (max.y < b.view.yMax())
            offset.y = b.view.yMax() - max.y;
        else if (min.y > b.view.y)
            offset.y = b.view.y - min.y;
    }
    return offset;
}

void ScrollRect::SetContentPosition(Vec2 position) {
    RectTransform* c = content_.get();
    if (!c) return;
    Vec2 p = c->anchoredPosition();
    // An axis that is off keeps its place; if nothing is left to change, no event is raised.
    if (!horizontal) position.x = p.x;
    if (!vertical) position.y = p.y;
    if (position == p) return;
    c->SetAnchoredPosition(position);
    onValueChanged.Raise(normalizedPosition());
}

void ScrollRect::OnBeginDrag(PointerEventData& data) {
    if (data.button != PointerButton::Left || !isActiveAndEnabled()) return;
    UiSystem* ui = UiSystem::Of(engine());
    RectTransform* c = content_.get();
    // From where the finger went down, so the content stays under it past the drag threshold.
    if (!ui || !c || !ui->ScreenPointToLocal(viewport(), data.pressPosition, pointerStart_)) return;
    contentStart_ = c->anchoredPosition();
    dragging_ = true;
}

void ScrollRect::OnDrag(PointerEventData& data) {
    if (!dragging_ || data.button != PointerButton::Left || !isActiveAndEnabled()) return;
    UiSystem* ui = UiSystem::Of(engine());
    RectTransform* c = content_.get();
    Vec2 local;
    Bounds b;
    if (!ui || !c || !ui->ScreenPointToLocal(viewport(), data.position, local) || !ComputeBounds(b)) return;
    // Measured from the start of the drag and not from the last event, so the rubber band's
    // resistance does not add up.
    Vec2 position = contentStart_ + (local - pointerStart_);
    Vec2 offset = Offset(b, position - c->anchoredPosition());
    // Puts the content at the edge; elastic movement then gives back part of the overshoot.
    position += offset;
    if (movementType == MovementType::Elastic) {
        if (offset.x != 0.f) position.x -= RubberDelta(offset.x, b.view.width);
        if (offset.y != 0.f) position.y -= RubberDelta(offset.y, b.view.height);
    }
    SetContentPosition(position);
}

void ScrollRect::OnEndDrag(PointerEventData& data) {
    if (data.button != PointerButton::Left) return;
    dragging_ = false;
}

void ScrollRect::LateUpdate() {
    RectTransform* c = content_.get();
    Bounds b;
    if (!c || !ComputeBounds(b)) return;
    float dt = engine().time().unscaledDeltaTime();
    // The speed sample below divides by dt.
    if (dt <= 0.f) return;
    Vec2 offset = Offset(b, Vec2(0.f));
    if (!dragging_ && (offset != Vec2(0.f) || velocity_ != Vec2(0.f))) {
        Vec2 position = c->anchoredPosition();
        for (int a = 0; a < 2; ++a) {
            if (movementType == MovementType::Elastic && offset[a] != 0.f) {
                float speed = velocity_[a];
                position[a] = math::SmoothDamp(position[a], position[a] + offset[a], speed,
                                               std::max(elasticity, 0.0001f), dt);
                // Cutting small speeds to 0 lets the movement come to an end.
                if (std::fabs(speed) < 1.f) speed = 0.f;
                velocity_[a] = speed;
            } else if (inertia) {
                // Raising the rate to dt keeps the slowing independent of the frame rate: a rate
                // of 0.25 over 0.5 s halves the speed, from 400 to 200, and the content moves by
                // 100.
                velocity_[a] *= std::pow(math::Clamp01(decelerationRate), dt);
                if (std::fabs(velocity_[a]) < 1.f) velocity_[a] = 0.f;
                position[a] += velocity_[a] * dt;
            } else {
                velocity_[a] = 0.f;
            }
        }
        if (movementType == MovementType::Clamped) {
            // Applied first because ComputeBounds reads the content's current position; the offset
            // found from there brings it back to the edge.
            SetContentPosition(position);
            ComputeBounds(b);
            position += Offset(b, Vec2(0.f));
        }
        SetContentPosition(position);
    }
    if (dragging_ && inertia && hasPrevious_) {
        // Smoothed, so one uneven frame does not decide the glide: at a dt of 0.02 the velocity
        // takes a fifth of the difference.
        Vec2 now = (c->anchoredPosition() - previous_) / dt;
        velocity_ = velocity_ + (now - velocity_) * math::Clamp01(dt * 10.f);
    }
    if (!horizontal) velocity_.x = 0.f;
    if (!vertical) velocity_.y = 0.f;
    previous_ = c->anchoredPosition();
    hasPrevious_ = true;
}

Vec2 ScrollRect::normalizedPosition() const {
    Bounds b;
    Vec2 out(0.f);
    if (!ComputeBounds(b)) return out;
    for (int a = 0; a < 2; ++a) {
        // 0 means the min edges meet, 1 the max edges: 500 of content in a view of 200 hides 300,
        // and 150 of that before the view's min edge gives 0.5. Content pulled past its end gives
        // values outside 0..1.
        float hidden = b.content.size()[a] - b.view.size()[a];
        if (hidden <= 0.f)
            out[a] = b.view.min()[a] > b.content.min()[a] ? 1.f : 0.f;
        else
            out[a] = (b.view.min()[a] - b.content.min()[a]) / hidden;
    }
    return out;
}

void ScrollRect::SetNormalizedPosition(Vec2 position) {
    SetAxis(0, position.x);
    SetAxis(1, position.y);
}

void ScrollRect::SetAxis(int axis, float value) {
    RectTransform* c = content_.get();
    Bounds b;
    if (!c || !ComputeBounds(b) || !std::isfinite(value)) return;
    float hidden = b.content.size()[axis] - b.view.size()[axis];
    // The reverse of normalizedPosition: with 300 hidden and the view starting at 0, a value of
    // 0.5 puts the content's min edge at -150.
    float wantMin = b.view.min()[axis] - value * hidden;
    Vec2 p = c->anchoredPosition();
    float delta = wantMin - b.content.min()[axis];
    if (std::fabs(delta) < 0.01f) return;
    p[axis] += delta;
    c->SetAnchoredPosition(p);
    // Otherwise a glide still under way would carry the content off the position just set.
    velocity_[axis] = 0.f;
    onValueChanged.Raise(normalizedPosition());
}

}  // namespace engine
