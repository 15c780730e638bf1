/*
 * Raises onClick for left clicks only, and only while the button is interactable.
 */
#include "engine/ui/button.h"

#include "engine/ui/pointer_event_data.h"

namespace engine {

void Button::OnPointerClick(PointerEventData& data) {
    if (data.button != PointerButton::Left || !IsInteractable()) return;
    onClick.Raise();
}

}  // namespace engine
