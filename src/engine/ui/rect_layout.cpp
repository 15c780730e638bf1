/*
 * Turns anchors, pivot, position and size into a rect in the parent's space, with NaN and infinite
 * inputs taken as 0 first so that one of them does not spread into the results.
 */
#include "engine/ui/rect_layout.h"

#include <cmath>

namespace engine {

namespace {
float Finite(float v) {
    return std::isfinite(v) ? v : 0.f;
}
Vec2 Finite(Vec2 v) {
    return {Finite(v.x), Finite(v.y)};
}
}  // namespace

Vec2 AnchorReference(const Rect& parent, Vec2 anchorMin, Vec2 anchorMax, Vec2 pivot) {
    anchorMin = Finite(anchorMin), anchorMax = Finite(anchorMax), pivot = Finite(pivot);
    Vec2 pmin = Finite(parent.min()), psize = Finite(parent.size());
    Vec2 aMin = pmin + anchorMin * psize;
    Vec2 aMax = pmin + anchorMax * psize;
    return aMin + (aMax - aMin) * pivot;
}

// Along x, a parent from 0 to 800, both anchors and the pivot at 0.5, position 10 and size 100
// give offsets -40 and 60, edges 360 and 460, pivot position 410 and a local rect from -50 to 50.
RectLayoutResult ComputeRect(const Rect& parent, Vec2 anchorMin, Vec2 anchorMax, Vec2 pivot,
                             Vec2 anchoredPosition, Vec2 sizeDelta) {
    anchorMin = Finite(anchorMin), anchorMax = Finite(anchorMax), pivot = Finite(pivot);
    anchoredPosition = Finite(anchoredPosition), sizeDelta = Finite(sizeDelta);
    Vec2 pmin = Finite(parent.min()), psize = Finite(parent.size());
    Vec2 offsetMin = anchoredPosition - sizeDelta * pivot;
    Vec2 offsetMax = anchoredPosition + sizeDelta * (Vec2(1.f) - pivot);
    Vec2 min = pmin + anchorMin * psize + offsetMin;
    Vec2 max = pmin + anchorMax * psize + offsetMax;
    RectLayoutResult r;
    r.rect = Rect::MinMax(min, max);
    r.pivotPosition = min + (max - min) * pivot;
    r.local = Rect::MinMax(min - r.pivotPosition, max - r.pivotPosition);
    return r;
}

}  // namespace engine
