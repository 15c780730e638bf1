/*
 * Plays a popup's entrance and closes it once. Awake starts the entrance: the background darkens,
 * the frame drops and turns into place, and the listed items pop up one after another. The tweens
 * use unscaled time, so the entrance also plays while game time is paused.
 */
#include "ui/popup_panel.h"

#include <cstddef>

#include "engine/core/engine.h"
#include "engine/core/mathx.h"
#include "engine/tween/tween_shortcuts.h"
#include "engine/ui/image.h"
#include "engine/ui/ui_system.h"
#include "engine/ui/ui_tweens.h"
#include "ui/zp_utils.h"

void PopupPanel::Awake() {
    PlayEntrance();
}

void PopupPanel::PlayEntrance() {
    using engine::Ease;
    engine::Node* self = node();
    if (auto* bg = ZPUtils::FindComponent<engine::Image>(self, "bg")) {
        bg->SetColor(engine::Color(0.04f, 0.04f, 0.08f, 0.3f));
        engine::Tweens::Of(engine()).Kill(bg);
        engine::tween::Fade(bg, 0.7f, 0.5f).SetEase(Ease::Linear).SetUnscaled();
    }
    if (engine::Node* frame = ZPUtils::FindSceneNodeByName(self, "frame")) {
        engine::Tweens::Of(engine()).Kill(frame);
        // Laid out first, so that the layout takes the moved transform as the frame's new place.
        if (auto* ui = engine::UiSystem::Of(engine())) ui->UpdateLayout();
        frame->transform().SetLocalPosition(engine::Vec3(0.f, 150.f, 0.f));
        frame->transform().SetLocalEulerAngles(engine::Vec3(30.f, 30.f, 0.f));
        engine::tween::LocalRotate(frame, engine::Vec3(0.f), 0.5f).SetEase(Ease::OutBounce).SetUnscaled();
        engine::tween::LocalMoveY(frame, 0.f, 0.5f).SetEase(Ease::OutBounce).SetUnscaled();
    }
    std::vector<engine::Node*> items = popupTransforms();
    // Items start 0, 0.3, 0.6 seconds in and so on, each as the one before ends. A null item is
    // skipped but keeps its time slot.
    for (size_t i = 0; i < items.size(); ++i) {
        engine::Node* item = items[i];
        if (!item) continue;
        engine::Tweens::Of(engine()).Kill(item);
        // Set at once, so the item stays hidden while its delay runs.
        item->transform().SetLocalScale(engine::Vec3(0.f));
        engine::tween::Scale(item, 1.f, 0.3f).SetEase(Ease::OutBack).SetDelay(float(i) * 0.3f).SetUnscaled();
    }
}

void PopupPanel::Close() {
    if (closing_) return;
    // Set before onClose is raised, so a handler that calls Close again returns at once and the
    // event isn't raised twice.
    closing_ = true;
    engine().Destroy(node());
    if (!onClose.empty()) onClose.Raise();
}
