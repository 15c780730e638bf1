#pragma once
// The one layout formula of the UI: each edge of a child is an offset from an anchor, and an anchor is
// a fraction of the parent's size (edge = parent min + anchor x parent size + offset). Everything else
// (canvases, grids, scroll views, the safe area) only sets anchors and offsets.
#include "engine/core/mathx.h"

namespace engine {

// x, y of the lower-left corner; y up.
struct Rect {
    float x = 0.f, y = 0.f, width = 0.f, height = 0.f;

    constexpr Rect() = default;
    constexpr Rect(float x_, float y_, float w, float h) : x(x_), y(y_), width(w), height(h) {}
    static Rect MinMax(Vec2 min, Vec2 max) { return {min.x, min.y, max.x - min.x, max.y - min.y}; }

    Vec2 min() const { return {x, y}; }
    Vec2 max() const { return {x + width, y + height}; }
    Vec2 size() const { return {width, height}; }
    Vec2 center() const { return {x + width * 0.5f, y + height * 0.5f}; }
    float xMax() const { return x + width; }
    float yMax() const { return y + height; }
    // Edges included; an inverted rect holds nothing.
    bool Contains(Vec2 p) const { return p.x >= x && p.x <= x + width && p.y >= y && p.y <= y + height; }
    bool operator==(const Rect&) const = default;
};

struct RectLayoutResult {
    Rect rect;           // in the parent's space
    Vec2 pivotPosition;  // where the pivot lands in the parent's space: the node's local position
    Rect local;          // the same rect around the node's own pivot
};

// parent: the parent's rect in its own space. Non-finite inputs count as 0.
RectLayoutResult ComputeRect(const Rect& parent, Vec2 anchorMin, Vec2 anchorMax, Vec2 pivot,
                             Vec2 anchoredPosition, Vec2 sizeDelta);

// Where the pivot would be with an anchored position of 0: anchoredPosition = localPosition - this.
Vec2 AnchorReference(const Rect& parent, Vec2 anchorMin, Vec2 anchorMax, Vec2 pivot);

}  // namespace engine
