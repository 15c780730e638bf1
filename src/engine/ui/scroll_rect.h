#pragma once
// A scroll view: content larger than its viewport, moved by dragging, coasting on after a fling and
// pulled back when dragged past its ends. Runs on unscaled time, so lists scroll in a frozen game too.
// Items inside that take their own presses (a tappable list item) pass drags on through the public
// drag methods.
#include <string>

#include "engine/core/event.h"
#include "engine/core/mathx.h"
#include "engine/core/object.h"
#include "engine/ui/event_handlers.h"
#include "engine/ui/rect_layout.h"

#include "engine/core/component.h"

namespace engine {

class RectTransform;

class ScrollRect : public Component, public IBeginDragHandler, public IDragHandler, public IEndDragHandler {
public:
    enum class MovementType { Unrestricted, Elastic, Clamped };

    bool horizontal = true;
    bool vertical = true;
    MovementType movementType = MovementType::Elastic;
    float elasticity = 0.1f;  // seconds to settle back
    bool inertia = true;
    float decelerationRate = 0.135f;  // the share of speed left after one second
    // Layout fields: node paths, resolved when the view wakes. No viewport: the view's own rect.
    std::string contentPath, viewportPath;

    RectTransform* content() const { return content_.get(); }
    void SetContent(RectTransform* content) { content_ = Weak<RectTransform>(content); }
    RectTransform* viewport() const;
    void SetViewport(RectTransform* viewport) { viewport_ = Weak<RectTransform>(viewport); }

    const Vec2& velocity() const { return velocity_; }
    void SetVelocity(Vec2 v) { velocity_ = v; }
    void StopMovement() { velocity_ = Vec2(0.f); }
    bool dragging() const { return dragging_; }

    // 0 shows the left or bottom end, 1 the right or top end.
    Vec2 normalizedPosition() const;
    float horizontalNormalizedPosition() const { return normalizedPosition().x; }
    float verticalNormalizedPosition() const { return normalizedPosition().y; }
    void SetNormalizedPosition(Vec2 position);
    void SetHorizontalNormalizedPosition(float x) { SetAxis(0, x); }
    void SetVerticalNormalizedPosition(float y) { SetAxis(1, y); }
    Event<Vec2> onValueChanged;

    void OnBeginDrag(PointerEventData& data) override;
    void OnDrag(PointerEventData& data) override;
    void OnEndDrag(PointerEventData& data) override;

protected:
    void Awake() override;
    void OnDisable() override;
    void LateUpdate() override;

private:
    struct Bounds {
        Rect view, content;
    };
    bool ComputeBounds(Bounds& b) const;
    Vec2 Offset(const Bounds& b, Vec2 delta) const;
    void SetContentPosition(Vec2 position);
    void SetAxis(int axis, float value);

    Weak<RectTransform> content_, viewport_;
    Vec2 velocity_{0.f};
    Vec2 pointerStart_{0.f};
    Vec2 contentStart_{0.f};
    Vec2 previous_{0.f};
    bool dragging_ = false;
    bool hasPrevious_ = false;
};

}  // namespace engine
