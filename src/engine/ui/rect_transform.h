#pragma once
// The layout data of a UI node: anchors and pivot in 0..1 of the parent's rect, the pivot's offset from
// the anchors and the size beyond the anchors' span. The UI layer turns these into rects.
#include "engine/core/component.h"
#include "engine/core/mathx.h"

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

    // Bumps on every change, so layout caches can tell when to recompute.
    uint64_t version() const { return version_; }

private:
    void Set(Vec2& field, const Vec2& v) {
        if (field == v) return;
        field = v;
        ++version_;
    }

    Vec2 anchorMin_{0.5f, 0.5f};
    Vec2 anchorMax_{0.5f, 0.5f};
    Vec2 pivot_{0.5f, 0.5f};
    Vec2 anchoredPosition_{0.f, 0.f};
    Vec2 sizeDelta_{100.f, 100.f};
    uint64_t version_ = 0;
};

}  // namespace engine
