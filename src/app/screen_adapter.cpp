/*
 * Insets a UI rect once, in Awake, by fractions of its own size. The layout is updated first so
 * that the size read is current.
 */
#include "app/screen_adapter.h"

#include "engine/core/log.h"
#include "engine/core/node.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_system.h"
#include "ui/zp_utils.h"

void ScreenAdapter::Awake() {
    auto* rect = GetComponent<engine::RectTransform>();
    if (!rect) {
        LOG_ERROR("ui") << "ScreenAdapter on '" << node()->name() << "', which is no UI node";
        return;
    }
    if (auto* ui = engine::UiSystem::Of(engine())) ui->UpdateLayout();
    const float w = rect->rect().width, h = rect->rect().height;
    // The upper offsets are negative to pull the top right corner inward: height 2000 with a top
    // fraction of 0.05 gives -100.
    rect->SetOffsetMax(engine::Vec2(-w * ZPUtils::safeAreaRight(), -h * ZPUtils::safeAreaTop()));
    rect->SetOffsetMin(engine::Vec2(w * ZPUtils::safeAreaLeft(), h * ZPUtils::safeAreaBottom()));
}
