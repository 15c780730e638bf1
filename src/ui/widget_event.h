#pragma once
// Pointer relay for nodes that are not buttons (drag surfaces, slider-like settings, tappable images).
// Only the primary button counts (touches are primary); a click is a press and a release without a drag
// in between, wherever the release happens.
#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/ui/event_handlers.h"
#include "engine/ui/pointer_event_data.h"

class WidgetEvent : public engine::Component,
                    public engine::IPointerDownHandler,
                    public engine::IPointerUpHandler,
                    public engine::IBeginDragHandler,
                    public engine::IDragHandler,
                    public engine::IEndDragHandler {
public:
    using Data = engine::PointerEventData;

    engine::Event<Data&> onBeginDrag;
    engine::Event<Data&> onDrag;
    engine::Event<Data&> onEndDrag;
    engine::Event<Data&> onClick;
    engine::Event<Data&> onPointerDown;
    engine::Event<Data&> onPointerUp;
    engine::Event<Data&, WidgetEvent*> onPointerDownWithSender;

    bool moved() const { return moved_; }

    void OnPointerDown(Data& data) override;
    void OnPointerUp(Data& data) override;
    void OnBeginDrag(Data& data) override;
    void OnDrag(Data& data) override;
    void OnEndDrag(Data& data) override;

    static bool IsPrimary(const Data& data);

private:
    bool moved_ = false;
};
