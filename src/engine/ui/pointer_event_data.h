#pragma once
// What a pointer handler is told: where the pointer is and was, which button, and the objects under the
// pointer, pressed and dragged. Positions are screen pixels from the lower left.
#include "engine/core/mathx.h"
#include "engine/core/object.h"
#include "engine/input/input.h"

namespace engine {

class Graphic;
class Node;

struct RaycastResult {
    Weak<Node> node;
    Graphic* graphic = nullptr;
    Vec2 screenPosition{0.f};
    Vec3 worldPosition{0.f};
    // The hit point in the graphic's own rect space.
    Vec2 localPosition{0.f};
    int drawIndex = -1;
    bool isValid() const { return node.get() != nullptr; }
};

struct PointerEventData {
    int pointerId = Input::kMouseLeft;
    PointerButton button = PointerButton::Left;
    Vec2 position{0.f};
    Vec2 delta{0.f};
    Vec2 pressPosition{0.f};
    // The object under the pointer now, and the one the press went to.
    Weak<Node> pointerEnter;
    Weak<Node> pointerPress;
    // The object actually hit at the press, below any handler it passed the press up to.
    Weak<Node> rawPointerPress;
    Weak<Node> pointerDrag;
    RaycastResult pointerCurrentRaycast;
    RaycastResult pointerPressRaycast;
    bool eligibleForClick = false;
    bool dragging = false;
    bool useDragThreshold = true;
    int clickCount = 0;
    double clickTime = 0;
    bool isTouch = false;
    // Between the press and the release.
    bool isPressed = false;

    bool IsPointerMoving() const { return delta.x != 0.f || delta.y != 0.f; }
};

}  // namespace engine
