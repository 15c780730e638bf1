/*
 * Shows and hides a single tinted hint panel through static calls. Show reuses the panel that
 * instance names or builds one from the layout, and Hide fades its canvas group and destroys the
 * node when the fade ends. Awake registers the panel in instance and OnDestroy clears it, so
 * callers hold no pointer of their own.
 */
#include "race/drag_to_control_panel.h"

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/node.h"
#include "engine/tween/tweens.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/image.h"
#include "engine/ui/ui_tweens.h"
#include "ui/text_labels.h"
#include "ui/zp_utils.h"

namespace {
// The alpha of 0.7 is where Show's fade starts; the fade takes it to 0.3 and leaves the tint
// alone.
constexpr engine::Color kCover{0.04f, 0.04f, 0.08f, 0.7f};
}

void DragToControlPanel::Show() {
    DragToControlPanel* panel = instance.get();
    if (!panel || panel->isBeingDestroyed()) {
        engine::Canvas* canvas = ZPUtils::RootCanvas();
        if (!canvas) {
            LOG_ERROR("race") << "DragToControlPanel: no root canvas; the race waits without its hint";
            return;
        }
        engine::Node* node = ZPUtils::Instantiate(kLayout, canvas->node());
        if (!node) {
            LOG_ERROR("race") << "DragToControlPanel: no layout '" << kLayout
                              << "'; the race waits without its hint";
            return;
        }
        panel = node->AddComponent<DragToControlPanel>();
    }
    engine::Image* cover = panel->ccDragToControlPanel_Image.get();
    if (!cover) return;
    cover->SetColor(kCover);
    // A second Show could otherwise leave two fades writing the alpha of one image.
    engine::Tweens::Of(panel->engine()).Kill(cover);
    engine::tween::Fade(cover, 0.3f, 0.3f).SetEase(engine::Ease::Linear).SetUnscaled();
}

void DragToControlPanel::Hide() {
    DragToControlPanel* panel = instance.get();
    if (!panel || panel->isBeingDestroyed()) return;
    engine::CanvasGroup* group = panel->ccDragToControlPanel_CanvasGroup.get();
    // Without a group there is nothing to fade, so the panel goes at once.
    if (!group) {
        panel->engine().Destroy(panel->node());
        return;
    }
    // Set before the fade, so IsShown is false from this call on although instance still names the
    // panel until it is destroyed.
    panel->mHiding = true;
    engine::Tweens::Of(panel->engine()).Kill(group);
    engine::Weak<DragToControlPanel> self(panel);
    engine::tween::Fade(group, 0.f, 0.3f).SetEase(engine::Ease::Linear).SetUnscaled().OnComplete([self] {
        if (DragToControlPanel* p = self.get()) p->engine().Destroy(p->node());
    });
}

bool DragToControlPanel::IsShown() {
    DragToControlPanel* panel = instance.get();
    return panel && !panel->isBeingDestroyed() && !panel->mHiding;
}

void DragToControlPanel::Awake() {
    instance = engine::Weak<DragToControlPanel>(this);
    TextLabels::Fill(node());
}

void DragToControlPanel::OnDestroy() {
    if (instance.get() == this) instance.reset();
}
