#pragma once
// The blocking wait overlay of the start-up: kept across scene loads, faded in and out on unscaled time
// (so it works while the game is frozen) and destroyed once faded out.
#include "engine/core/component.h"
#include "engine/core/object.h"

namespace engine {
class CanvasGroup;
}

class WaittingDialog : public engine::Component {
public:
    static inline engine::Weak<WaittingDialog> instance;

    // Makes the overlay when there is none; fades it in (a fade-out under way, and the destruction at its
    // end, are called off).
    static void Show();
    // Fades the overlay out and destroys it; nothing without one.
    static void Hide();

    engine::CanvasGroup* canvasGroup() const { return group_; }

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    engine::CanvasGroup* group_ = nullptr;
};
