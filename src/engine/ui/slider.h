#pragma once
// A value between a minimum and a maximum, set by pressing or dragging along the slider; the fill and
// the handle follow it through their anchors.
#include <string>

#include "engine/core/event.h"
#include "engine/core/object.h"
#include "engine/ui/event_handlers.h"
#include "engine/ui/selectable.h"

namespace engine {

class RectTransform;

class Slider : public Selectable, public IPointerDownHandler, public IDragHandler {
public:
    enum class Direction { LeftToRight, RightToLeft, BottomToTop, TopToBottom };

    float minValue = 0.f;
    float maxValue = 1.f;
    bool wholeNumbers = false;
    Direction direction = Direction::LeftToRight;
    // Layout fields: node paths, resolved when the slider wakes.
    std::string fillRectPath, handleRectPath;

    float value() const { return value_; }
    // Clamped to the range (and rounded for whole numbers); raises onValueChanged when it changed.
    void SetValue(float value);
    void SetValueWithoutNotify(float value);
    float normalizedValue() const;
    void SetNormalizedValue(float t);
    void SetFillRect(RectTransform* rect);
    void SetHandleRect(RectTransform* rect);
    Event<float> onValueChanged;

    void OnPointerDown(PointerEventData& data) override;
    void OnDrag(PointerEventData& data) override;

protected:
    void Awake() override;

private:
    void Set(float value, bool notify);
    void UpdateVisuals();
    void FollowPointer(const PointerEventData& data);

    float value_ = 0.f;
    Weak<RectTransform> fill_, handle_;
};

}  // namespace engine
