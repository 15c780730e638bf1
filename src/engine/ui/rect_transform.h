#pragma once
// The layout data of a UI node: anchors and pivot in 0..1 of the parent's rect, the pivot's offset from
// the anchors and the size beyond the anchors' span. The UI layer turns these into rects (rect_layout.h)
// and keeps the node's local position in step with the anchored position both ways, so tweens of the
// local position and of the anchored position both move the node.
#include "engine/core/component.h"
#include "engine/core/mathx.h"
#include "engine/core/transform.h"
#include "engine/ui/rect_layout.h"

namespace engine {

class RectTransform : public Component {
public:
    const Vec2& anchorMin() const { return anchorMin_; }
    const Vec2& anchorMax() const { return anchorMax_; }
    const Vec2& pivot() const { return pivot_; }
    const Vec2& anchoredPosition() const { return anchoredPosition_; }
    const Vec2& sizeDelta() const { return sizeDelta_; }

    void SetAnchorMin(const Vec2& v) { Set(anchorMin_, v); }
    void SetAnchorMax(const Vec2& v) { Set(anchorMax_, v); }
    void SetPivot(const Vec2& v) { Set(pivot_, v); }
    void SetAnchoredPosition(const Vec2& v) { Set(anchoredPosition_, v); }
    void SetSizeDelta(const Vec2& v) { Set(sizeDelta_, v); }

    // The corners' distances from their anchors: lower left and upper right.
    Vec2 offsetMin() const { return anchoredPosition_ - sizeDelta_ * pivot_; }
    Vec2 offsetMax() const { return anchoredPosition_ + sizeDelta_ * (Vec2(1.f) - pivot_); }
    void SetOffsetMin(const Vec2& v) {
        Vec2 delta = v - offsetMin();
        Set(sizeDelta_, sizeDelta_ - delta);
        Set(anchoredPosition_, anchoredPosition_ + delta * (Vec2(1.f) - pivot_));
    }
    void SetOffsetMax(const Vec2& v) {
        Vec2 delta = v - offsetMax();
        Set(sizeDelta_, sizeDelta_ + delta);
        Set(anchoredPosition_, anchoredPosition_ + delta * pivot_);
    }

    // The rect around the pivot as of the last layout pass (UiSystem::UpdateLayout); laidOut is false
    // before the first.
    bool laidOut() const { return laidOut_; }
    // Changed (or never laid out) since the last pass: rect() is not to be trusted yet.
    bool layoutStale() const { return !laidOut_ || version_ != laidVersion_; }
    const Rect& rect() const { return rect_; }
    // Bumps on every change, so layout caches can tell when to recompute.
    uint64_t version() const { return version_; }

protected:
    // What the layout file set is the starting point: a local position set after this (a panel placed by
    // code right after it was made) is a move the first layout pass keeps.
    void Awake() override {
        laidLocal_ = Vec2(transform().localPosition());
        laidVersion_ = version_;
    }

private:
    friend class UiSystem;

    void Set(Vec2& field, const Vec2& v) {
        if (field == v) return;
        field = v;
        ++version_;
        Changed();
    }
    void Changed();  // tells the engine the UI needs a layout pass

    Vec2 anchorMin_{0.5f, 0.5f};
    Vec2 anchorMax_{0.5f, 0.5f};
    Vec2 pivot_{0.5f, 0.5f};
    Vec2 anchoredPosition_{0.f, 0.f};
    Vec2 sizeDelta_{100.f, 100.f};
    uint64_t version_ = 0;

    // Layout bookkeeping: the rect, and the local position and version the last pass left, to tell
    // which of the two sides changed since.
    Rect rect_;
    Vec2 laidLocal_{0.f};
    uint64_t laidVersion_ = 0;
    uint64_t laidPass_ = 0;
    bool laidOut_ = false;
};

}  // namespace engine
