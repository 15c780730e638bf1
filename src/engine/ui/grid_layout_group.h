#pragma once
// Places the active children of its node in a grid of equal cells: rows or columns from a start corner,
// with padding and spacing, and the block aligned in the rect. It sets each child's anchors, size and
// anchored position at every layout pass.
#include "engine/core/component.h"
#include "engine/core/mathx.h"
#include "engine/ui/rect_layout.h"
#include "engine/ui/text_anchor.h"

namespace engine {

struct Padding {
    float left = 0, right = 0, top = 0, bottom = 0;
};

class GridLayoutGroup : public Component {
public:
    enum class Corner { UpperLeft, UpperRight, LowerLeft, LowerRight };
    enum class Axis { Horizontal, Vertical };
    enum class Constraint { Flexible, FixedColumnCount, FixedRowCount };

    Padding padding;
    Vec2 cellSize{100.f, 100.f};
    Vec2 spacing{0.f, 0.f};
    Corner startCorner = Corner::UpperLeft;
    Axis startAxis = Axis::Horizontal;
    TextAnchor childAlignment = TextAnchor::UpperLeft;
    Constraint constraint = Constraint::Flexible;
    int constraintCount = 2;

    // Lays out the children for a rect of this size (the node's own, from the layout pass).
    void Arrange(const Rect& rect);
};

}  // namespace engine
