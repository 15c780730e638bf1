#pragma once
// The dimmer with the "drag to steer" hint over a frozen race, while it waits for the touch that
// resumes it (after a revive, after the pause panel). The hint picture moves by its layout's own loop.
#include "engine/core/component.h"
#include "engine/core/object.h"
#include "ui/bound.h"

namespace engine {
class CanvasGroup;
class Image;
}  // namespace engine

class DragToControlPanel : public engine::Component {
public:
    static constexpr const char* kLayout = "UI/Prefabs/DragToControlPanel";

    static inline engine::Weak<DragToControlPanel> instance;

    // Makes the panel when there is none, then tints the cover and lightens it to 30 % over 0.3 s.
    // A Show during Hide's fade re-tints the same panel; it still goes at the fade's end.
    static void Show();
    // Fades the panel out over 0.3 s and then destroys it; nothing without a panel.
    static void Hide();
    // A panel is up and not on its way out (what the race's tests wait on).
    static bool IsShown();

    Bound<engine::CanvasGroup> ccDragToControlPanel_CanvasGroup{this};
    Bound<engine::Image> ccDragToControlPanel_Image{this};
    Bound<engine::Node> ccImage{this, "Image"};

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    bool mHiding = false;
};
