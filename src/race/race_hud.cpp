#include "race/race_hud.h"

#include <algorithm>

#include "engine/core/node.h"
#include "engine/render/camera.h"
#include "engine/tween/tween_shortcuts.h"
#include "engine/tween/tweens.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_system.h"
#include "ui/zp_utils.h"

namespace RaceHud {

float Fraction(int value, int max) {
    if (max < 1) return 0.f;
    return std::clamp(static_cast<float>(value) / static_cast<float>(max), 0.f, 1.f);
}

void PunchAgain(engine::Node* node, engine::Vec3 punch) {
    if (!node) return;
    engine::Tweens::Of(node->engine()).Complete(node);
    // A bar shown this frame is not laid out yet: the punch would swing it about where it stood before
    // and leave it there, since the layout runs again only after a change (the boss bar ended on its
    // title).
    if (auto* rect = node->GetComponent<engine::RectTransform>(); rect && rect->layoutStale())
        if (engine::UiSystem* ui = engine::UiSystem::Of(node->engine())) ui->UpdateLayout();
    engine::tween::PunchPosition(node, punch, 1.f, 10, 1.f).SetUnscaled();
}

engine::Camera* CanvasCamera() {
    engine::Canvas* canvas = ZPUtils::RootCanvas();
    if (!canvas || canvas->renderMode == engine::RenderMode::ScreenSpaceOverlay) return nullptr;
    return canvas->node()->GetComponent<engine::Camera>();
}

engine::Vec3 WorldToCanvas(const engine::Camera* worldCamera, const engine::Camera* canvasCamera,
                           const engine::Vec3& world, float depth) {
    if (!worldCamera) return world;
    engine::Vec3 screen = worldCamera->WorldToScreenPoint(world);
    screen.z = depth;
    if (canvasCamera) return canvasCamera->ScreenToWorldPoint(screen);
    return engine::Vec3(screen.x, screen.y, 0.f);
}

}  // namespace RaceHud
