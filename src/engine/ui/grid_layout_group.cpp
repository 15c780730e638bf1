/*
 * Lays the active children out in one pass: it collects their rect transforms, settles how many
 * columns and rows there are, sizes the resulting block, aligns it inside the padding, then writes
 * anchors, size and position to the cells. Positions are worked out from the top left with y
 * growing downwards and turned into the y-up anchored position at the end. Children without a
 * RectTransform take no slot.
 */
#include "engine/ui/grid_layout_group.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/node.h"
#include "engine/ui/rect_transform.h"

namespace engine {

void GridLayoutGroup::Arrange(const Rect& rect) {
    // Kept from the last call: the UI arranges its grids at every check for a change.
    static thread_local std::vector<RectTransform*> cells;
    cells.clear();
    for (size_t i = 0; i < node()->childCount(); ++i) {
        Node* c = node()->child(i);
        if (!c->activeSelf()) continue;
        if (auto* rt = c->GetComponent<RectTransform>()) cells.push_back(rt);
    }
    if (cells.empty()) return;
    const int n = static_cast<int>(cells.size());
    Vec2 cell = glm::max(cellSize, Vec2(0.f));
    Vec2 gap = spacing;
    int count = constraintCount;
    if (constraint != Constraint::Flexible && count < 1) {
        LOG_WARN("ui") << "grid '" << name() << "': constraint count " << count << " is below 1; using 1";
        count = 1;
    }
    // More lines than cells lay out the same as one per cell, and keep the sums below in range.
    count = std::min(count, n);
    // How many cells fit in a length, at least 1, so that perLine can be divided by. Only the gaps
    // between cells count, hence the added space: room 320, size 100 and space 10 give (320 + 10)
    // / 110 = 3. The small extra keeps rounding from losing a cell that just fits.
    auto fit = [](float room, float size, float space) {
        float step = size + space;
        if (!(step > 0.f)) return 1;
        float fits = std::floor((room + space + 0.001f) / step);
        if (!(fits >= 1.f)) return 1;  // NaN included
        return int(std::min(fits, 1e6f));
    };
    int cellsX, cellsY;
    if (constraint == Constraint::FixedColumnCount) {
        cellsX = count;
        // Rounds up: 7 cells in 3 columns need 3 rows.
        cellsY = (n + count - 1) / count;
    } else if (constraint == Constraint::FixedRowCount) {
        cellsY = count;
        cellsX = (n + count - 1) / count;
    } else {
        cellsX = fit(rect.width - padding.left - padding.right, cell.x, gap.x);
        cellsY = fit(rect.height - padding.top - padding.bottom, cell.y, gap.y);
    }
    // perLine stays the wrap length, while actualX and actualY are cut to what is in use, so that
    // alignment and flipping work on the occupied block: with room for 5 columns but only 2 cells,
    // actualX is 2.
    int perLine, actualX, actualY;
    if (startAxis == Axis::Horizontal) {
        perLine = cellsX;
        actualX = std::clamp(cellsX, 1, n);
        actualY = std::clamp(cellsY, 1, (n + perLine - 1) / perLine);
    } else {
        perLine = cellsY;
        actualY = std::clamp(cellsY, 1, n);
        actualX = std::clamp(cellsX, 1, (n + perLine - 1) / perLine);
    }
    Vec2 required(actualX * cell.x + (actualX - 1) * gap.x, actualY * cell.y + (actualY - 1) * gap.y);
    float startX =
        padding.left + (rect.width - padding.left - padding.right - required.x) * AnchorX(childAlignment);
    float startY = padding.top +
                   (rect.height - padding.top - padding.bottom - required.y) * AnchorFromTop(childAlignment);
    bool flipX = startCorner == Corner::UpperRight || startCorner == Corner::LowerRight;
    bool flipY = startCorner == Corner::LowerLeft || startCorner == Corner::LowerRight;
    for (int i = 0; i < n; ++i) {
        int px = startAxis == Axis::Horizontal ? i % perLine : i / perLine;
        int py = startAxis == Axis::Horizontal ? i / perLine : i % perLine;
        if (flipX) px = actualX - 1 - px;
        if (flipY) py = actualY - 1 - py;
        float x = startX + (cell.x + gap.x) * float(px);
        float y = startY + (cell.y + gap.y) * float(py);
        RectTransform* rt = cells[static_cast<size_t>(i)];
        // Cells hang from the top-left corner of the grid.
        rt->SetAnchorMin(Vec2(0.f, 1.f));
        rt->SetAnchorMax(Vec2(0.f, 1.f));
        rt->SetSizeDelta(cell);
        // With a 100 x 100 cell, a centred pivot, x = 10 and y = 20, the position is (60, -70).
        rt->SetAnchoredPosition(Vec2(x + cell.x * rt->pivot().x, -y - cell.y * (1.f - rt->pivot().y)));
    }
}

}  // namespace engine
