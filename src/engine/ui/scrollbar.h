#pragma once
// A position along a long view, 0 at one end and 1 at the other, shown as a handle whose length is
// the share of the view that is visible. Dragging the handle moves it with the pointer; a press on the
// track beside it centres the handle there.
#include <string>

#include "engine/core/event.h"
#include "engine/core/object.h"
#include "engine/ui/event_handlers.h"
#include "engine/ui/selectable.h"

namespace engine {

class RectTransform;

class Scrollbar : public Selectable, public IPointerDownHandler, public IDragHandler {
public:
    enum class Direction { LeftToRight, RightToLeft, BottomToTop, TopToBottom };

    Direction direction = Direction::LeftToRight;
    // Layout field: the handle's node path, resolved when the scrollbar wakes. It moves inside its
    // parent (the sliding area), else inside the scrollbar.
    std::string handleRectPath;

    float value() const { return value_; }
    // Clamped to 0..1; raises onValueChanged when it changed.
    void SetValue(float value);
    void SetValueWithoutNotify(float value);
    // The handle's length as a share of the track, 0..1.
    float size() const { return size_; }
    void SetSize(float size);
    RectTransform* handleRect() const { return handle_.get(); }
    void SetHandleRect(RectTransform* rect);
    Event<float> onValueChanged;

    void OnPointerDown(PointerEventData& data) override;
    void OnDrag(PointerEventData& data) override;

protected:
    void Awake() override;

private:
    void Set(float value, bool notify);
    void UpdateVisuals();
    const RectTransform* Track() const;
    // Where the pointer is along the track, 0..1 from the track's start; false off any track.
    bool PointerAlong(const PointerEventData& data, float& t) const;
    // The value that puts the handle's grabbed point at t.
    void MoveHandleTo(float t);

    float value_ = 0.f;
    float size_ = 0.2f;
    // Where along the handle the pointer took it, as a share of the handle's length.
    float grab_ = 0.5f;
    Weak<RectTransform> handle_;
};

}  // namespace engine
