/*
 * Passes on the pointer callbacks of the primary button as events, with moved_ carrying from press
 * to release whether a drag began.
 */
#include "ui/widget_event.h"

bool WidgetEvent::IsPrimary(const Data& data) {
    return data.isTouch || data.button == engine::PointerButton::Left;
}

void WidgetEvent::OnPointerDown(Data& data) {
    if (!IsPrimary(data)) return;
    // Cleared at the press, not the release, so moved() still tells about the last gesture
    // afterwards.
    moved_ = false;
    onPointerDown.Raise(data);
    onPointerDownWithSender.Raise(data, this);
}

void WidgetEvent::OnBeginDrag(Data& data) {
    if (!IsPrimary(data)) return;
    moved_ = true;
    onBeginDrag.Raise(data);
}

void WidgetEvent::OnDrag(Data& data) {
    if (IsPrimary(data)) onDrag.Raise(data);
}

void WidgetEvent::OnEndDrag(Data& data) {
    if (IsPrimary(data)) onEndDrag.Raise(data);
}

void WidgetEvent::OnPointerUp(Data& data) {
    if (!IsPrimary(data)) return;
    onPointerUp.Raise(data);
    if (!moved_) onClick.Raise(data);
}
