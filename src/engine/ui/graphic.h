#pragma once
// Base of everything a canvas draws (images, raw images, texts): a colour, whether it catches the
// pointer, and where it stands in the draw order after the last layout pass.
#include "engine/core/component.h"
#include "engine/core/mathx.h"
#include "engine/ui/rect_layout.h"

namespace engine {

class Canvas;
class RectTransform;

class Graphic : public Component {
public:
    const Color& color() const { return color_; }
    void SetColor(const Color& c) { color_ = c; }
    bool raycastTarget = true;

    RectTransform* rectTransform() const;
    // The nearest enabled canvas on the node or above it; none outside any canvas.
    Canvas* canvas() const;
    // The colour's alpha times the canvas groups' alphas.
    float effectiveAlpha() const;
    // Position in the draw list of the last layout pass (0 draws first); -1 when not drawn.
    int drawIndex() const { return drawIndex_; }

private:
    friend class UiSystem;
    Color color_;
    int drawIndex_ = -1;
};

}  // namespace engine
