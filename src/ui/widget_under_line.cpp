/*
 * Sizes and places a child image from the measured lines of the text on the same node. Enabling
 * finds or creates that child and keeps a weak handle to its image; refreshing and disabling go
 * through the handle and do nothing once it is empty. Disabling only hides the child, so the next
 * enable finds it again by name instead of adding a second one.
 */
#include "ui/widget_under_line.h"

#include <algorithm>
#include <limits>

#include "engine/core/node.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"

void WidgetUnderLine::OnEnable() {
    engine::Node* self = node();
    engine::Node* n = self->Find(kBarName);
    if (!n) {
        n = self->CreateChild(kBarName);
        n->AddComponent<engine::RectTransform>();
        n->AddComponent<engine::Image>()->raycastTarget = false;
    }
    n->SetActive(true);
    bar_ = engine::Weak<engine::Image>(n->GetComponent<engine::Image>());
    Refresh();
}

void WidgetUnderLine::OnDisable() {
    if (engine::Image* b = bar_.get()) b->node()->SetActive(false);
}

void WidgetUnderLine::Refresh() {
    engine::Text* text = GetComponent<engine::Text>();
    engine::Image* b = bar_.get();
    if (!text || !b) return;
    auto* rect = b->node()->GetComponent<engine::RectTransform>();
    const engine::TextLayout& layout = text->Layout();
    // The limits start inverted: if no line has any width, maxX stays below minX, and that is the
    // test for empty text.
    float minX = std::numeric_limits<float>::max(), maxX = std::numeric_limits<float>::lowest();
    float minY = std::numeric_limits<float>::max();
    for (size_t i = 0; i < layout.lines.size(); ++i) {
        if (layout.lines[i].width <= 0.f) continue;
        engine::Vec2 o = text->LineOrigin(i);
        minX = std::min(minX, o.x);
        maxX = std::max(maxX, o.x + layout.lines[i].width);
        minY = std::min(minY, o.y);
    }
    bool empty = maxX < minX;
    if (b->enabled() == empty) b->SetEnabled(!empty);
    if (empty || !rect) return;
    const engine::Vec2 pivot = text->rectTransform() ? text->rectTransform()->pivot() : engine::Vec2(0.5f);
    rect->SetAnchorMin(pivot);
    rect->SetAnchorMax(pivot);
    rect->SetPivot(engine::Vec2(0.f));
    // The bar's pivot is its lower left corner, so with minY at -10 it spans y from -14 to -12.
    rect->SetAnchoredPosition(engine::Vec2(minX, minY - 4.f));
    rect->SetSizeDelta(engine::Vec2(maxX - minX, 2.f));
    b->SetColor(text->color());
}
