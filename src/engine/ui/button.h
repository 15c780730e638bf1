#pragma once
// The plain button: a click while interactable raises onClick, nothing more (no sound, no haptics).
#include "engine/core/event.h"
#include "engine/ui/event_handlers.h"
#include "engine/ui/selectable.h"

namespace engine {

class Button : public Selectable, public IPointerClickHandler {
public:
    Event<> onClick;
    void OnPointerClick(PointerEventData& data) override;
};

}  // namespace engine
