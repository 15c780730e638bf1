#pragma once
// A list item inside a scroll view that can be tapped without stopping the list from scrolling: its
// presses and drags go on to the scroll view, and a drag cancels its click.
#include <string>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/object.h"
#include "engine/ui/event_handlers.h"
#include "engine/ui/pointer_event_data.h"

namespace engine {
class CanvasGroup;
class ScrollRect;
}  // namespace engine

class ScrollRectDrag : public engine::Component,
                       public engine::IPointerDownHandler,
                       public engine::IPointerUpHandler,
                       public engine::IBeginDragHandler,
                       public engine::IDragHandler,
                       public engine::IEndDragHandler {
public:
    using Data = engine::PointerEventData;

    engine::Event<> onClick;
    engine::Event<Data&> onPointerDown;
    engine::Event<Data&> onBeginDrag;
    engine::Event<Data&> onDrag;
    engine::Event<Data&> onEndDrag;
    // Optional: the group that fades while pressed.
    engine::Weak<engine::CanvasGroup> canvasGroup;
    // Layout field: the node of canvasGroup, found when the item starts.
    std::string canvasGroupPath;
    std::string SoundKey = "1001";

    engine::ScrollRect* scrollRect() const { return scroll_.get(); }

    void OnPointerDown(Data& data) override;
    void OnPointerUp(Data& data) override;
    void OnBeginDrag(Data& data) override;
    void OnDrag(Data& data) override;
    void OnEndDrag(Data& data) override;

protected:
    void Start() override;

private:
    void Fade(float alpha);
    void Release();

    bool pressed_ = false;
    engine::Weak<engine::ScrollRect> scroll_;
};
