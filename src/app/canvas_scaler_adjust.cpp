/*
 * Sizes an orthographic camera so that a minimum canvas area is visible, then sizes the canvas to
 * match the view. Awake finds the camera if none was set and runs ResetCamera, which measures the
 * view, changes the camera and measures again. ResetCamera can be called again later, as it starts
 * from whatever the camera shows at that moment.
 */
#include "app/canvas_scaler_adjust.h"

#include <algorithm>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/node.h"
#include "engine/render/camera.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/selectable.h"

void CanvasScalerAdjust::Awake() {
    // A camera set beforehand wins over the path.
    if (!worldCamera && !cameraPath.empty()) {
        engine::Node* n = engine().Find(cameraPath);
        if (!n) n = engine::FindNodeField(*this, cameraPath, "CanvasScalerAdjust", "camera");
        if (n) worldCamera = engine::Weak<engine::Camera>(n->GetComponent<engine::Camera>());
    }
    ResetCamera();
}

void CanvasScalerAdjust::ResetCamera() {
    engine::Camera* camera = worldCamera.get();
    auto* rect = GetComponent<engine::RectTransform>();
    if (!GetComponent<engine::Canvas>() || !camera || !rect) {
        LOG_ERROR("ui") << "CanvasScalerAdjust on '" << node()->name() << "' needs a canvas and its camera";
        return;
    }
    node()->transform().SetLocalScale(engine::Vec3(Scale));
    auto extent = [camera] {
        const engine::Vec3 a = camera->ViewportToWorldPoint(engine::Vec3(0.f));
        const engine::Vec3 b = camera->ViewportToWorldPoint(engine::Vec3(1.f, 1.f, 0.f));
        return engine::Vec2(b.x - a.x, b.y - a.y);
    };
    const engine::Vec2 before = extent();
    if (before.x <= 0.f || before.y <= 0.f) {
        LOG_ERROR("ui") << "CanvasScalerAdjust on '" << node()->name() << "': the camera shows nothing";
        return;
    }
    const float s = camera->orthographicSize * Scale;
    // The view grows in proportion to orthographicSize, so each term is the size at which one
    // minimum just fits, and the larger satisfies both. With size 5, Scale 0.01 and a view of
    // 5.625 x 10, the width needs 6.83 and the height 6.4, so 6.83 is taken.
    camera->orthographicSize = std::max(MinWidth * s / before.x, MinHeight * s / before.y);
    const engine::Vec2 after = extent();
    // Adding 0.5 before the cut rounds to whole canvas units: the view above becomes 7.68 x 13.65,
    // giving a canvas of 768 x 1365.
    rect->SetSizeDelta(engine::Vec2(static_cast<float>(static_cast<int>(after.x / Scale + 0.5f)),
                                    static_cast<float>(static_cast<int>(after.y / Scale + 0.5f))));
}
