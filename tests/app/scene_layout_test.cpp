// The layout components of the scenes: a world-space canvas fitted to the screen by
// CanvasScalerAdjust, and a safe-area root kept inside the screen's insets by ScreenAdapter.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "app/canvas_scaler_adjust.h"
#include "app/scene_fixture.h"
#include "app/screen_adapter.h"
#include "engine/render/camera.h"
#include "engine/ui/canvas.h"

namespace scenetest {
namespace {

// CanvasScalerAdjust has to change the camera as well as the canvas: the view never shows less
// than 768 by 1280 canvas units, and the spare room goes to the longer side.
TEST_F(SceneTest, AWorldCanvasShowsAtLeastItsMinimumAtEveryAspect) {
    struct Case {
        const char* name;
        int width, height;
        float shownWidth, shownHeight;
    };
    // At 720 by 1280 the width is the limit: 768 * 1280 / 720 = 1365.33 units of height. At 960 by
    // 1280 the height is the limit: 1280 * 960 / 1280 = 960 units of width.
    const std::vector<Case> cases = {
        {"3:5, exactly the minimum", 600, 1000, 768, 1280},
        {"9:16, narrower: more height", 720, 1280, 768, 1365.33f},
        {"3:4, wider: more width", 960, 1280, 960, 1280},
        {"landscape", 1280, 720, 2275.56f, 1280},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Set before the canvas is activated, since the fit is worked out from the screen size at
        // that moment.
        input->SetScreenSize(c.width, c.height);
        engine::Node* cameraNode = engine.CreateNode("UICamera");
        auto* camera = cameraNode->AddComponent<engine::Camera>();
        camera->orthographic = true;
        // A start value that fits none of the cases: 5 * 2 / 0.01 is 1000 units of height, so the
        // component must raise it, to 6.4 for 1280.
        camera->orthographicSize = 5.f;
        engine::Node* canvasNode = engine.CreateNode("WorldCanvas");
        // Kept inactive while it is put together, so that the component finds its canvas and
        // camera in place when it starts.
        canvasNode->SetActive(false);
        canvasNode->AddComponent<engine::RectTransform>();
        canvasNode->AddComponent<engine::Canvas>()->renderMode = engine::RenderMode::WorldSpace;
        auto* adjust = canvasNode->AddComponent<CanvasScalerAdjust>();
        adjust->worldCamera = engine::Weak<engine::Camera>(camera);
        // Activation alone does the fitting; no frame runs before the checks.
        canvasNode->SetActive(true);

        EXPECT_FLOAT_EQ(canvasNode->transform().localScale().x, 0.01f);
        // The camera shows the canvas whole: its rect matches the view in canvas units.
        const float viewHeight = camera->orthographicSize * 2.f / 0.01f;
        const float viewWidth = viewHeight * float(c.width) / float(c.height);
        EXPECT_NEAR(viewWidth, c.shownWidth, 0.5f);
        EXPECT_NEAR(viewHeight, c.shownHeight, 0.5f);
        const engine::Vec2 size = canvasNode->GetComponent<engine::RectTransform>()->sizeDelta();
        // The canvas size is the view rounded to whole units: 1365.33 becomes 1365 and 2275.56
        // becomes 2276.
        EXPECT_EQ(size.x, std::floor(viewWidth + 0.5f));
        EXPECT_EQ(size.y, std::floor(viewHeight + 0.5f));
        // Both go at once, so the next case does not find an old camera or canvas.
        engine.DestroyImmediate(canvasNode);
        engine.DestroyImmediate(cameraNode);
    }
}

TEST_F(SceneTest, TheSafeAreaRootIsInsetByTheScreensInsets) {
    struct Case {
        const char* name;
        engine::Rect safe;      // pixels from the lower left
        engine::Vec2 min, max;  // insets as fractions: left/bottom, right/top
    };
    const std::vector<Case> cases = {
        {"no insets", engine::Rect(0, 0, 720, 1280), {0, 0}, {0, 0}},
        {"a notch and a home bar",
         engine::Rect(0, 64, 720, 1280 - 64 - 128),
         {0, 64.f / 1280},
         {0, 128.f / 1280}},
        {"landscape cut-outs", engine::Rect(36, 0, 720 - 72, 1280), {36.f / 720, 0}, {36.f / 720, 0}},
        {"a wider cut-out on the left",
         engine::Rect(72, 0, 720 - 72 - 18, 1280),
         {72.f / 720, 0},
         {18.f / 720, 0}},
        {"a wider cut-out on the right",
         engine::Rect(18, 0, 720 - 18 - 72, 1280),
         {18.f / 720, 0},
         {72.f / 720, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        input->SetScreenSize(720, 1280);
        input->SetSafeArea(c.safe);
        engine::Node* area = canvas->CreateChild("SafeArea");
        area->SetActive(false);
        auto* rect = area->AddComponent<engine::RectTransform>();
        // Stretched over the parent with no offsets, so any offset read later was put there by
        // ScreenAdapter.
        rect->SetAnchorMin(engine::Vec2(0.f));
        rect->SetAnchorMax(engine::Vec2(1.f));
        rect->SetSizeDelta(engine::Vec2(0.f));
        // The canvas rect read next is only current after a layout pass for the new screen size.
        ui->UpdateLayout();
        // Offsets are in canvas units and the insets in pixels, so the cases give fractions that
        // are multiplied by this size.
        const engine::Vec2 full(canvas->GetComponent<engine::RectTransform>()->rect().width,
                                canvas->GetComponent<engine::RectTransform>()->rect().height);
        area->AddComponent<ScreenAdapter>();
        area->SetActive(true);
        EXPECT_NEAR(rect->offsetMin().x, full.x * c.min.x, 0.01f);
        EXPECT_NEAR(rect->offsetMin().y, full.y * c.min.y, 0.01f);
        // The upper right offset points inwards and is therefore negative: a top inset of 128 of
        // 1280 pixels gives a tenth of the canvas height below zero.
        EXPECT_NEAR(rect->offsetMax().x, -full.x * c.max.x, 0.01f);
        EXPECT_NEAR(rect->offsetMax().y, -full.y * c.max.y, 0.01f);
        engine.DestroyImmediate(area);
    }
}

}  // namespace
}  // namespace scenetest
