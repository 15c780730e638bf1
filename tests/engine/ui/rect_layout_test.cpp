// The layout formula and the canvas scaler, from tables of cases.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/core/log.h"
#include "engine/ui/canvas_scaler.h"
#include "engine/ui/rect_layout.h"
#include "engine/ui/rect_transform.h"

using namespace engine;

namespace {

// One row for ComputeRect: the parent's rect and the five RectTransform values go in, the child's
// rect and pivot must come out. A rect is given by its lower-left corner and its size, with y
// growing upwards, so anchor 1 is the top or right edge. The rows are filled by position, so a
// field moved here shifts the meaning of the whole table.
struct LayoutCase {
    const char* name;
    Rect parent;
    Vec2 anchorMin, anchorMax, pivot, anchoredPosition, sizeDelta;
    Rect expected;       // in the parent's space
    Vec2 expectedPivot;  // the local position
};

// Per axis, the size is the anchors' span of the parent plus the size delta, and the pivot lies at
// the anchor reference plus the anchored position. The rect starts the pivot's share of the size
// before that. For the corner icon the pivot lands at 640 - 20 = 620 and the left edge at 620 - 1
// * 64 = 556.
TEST(RectLayout, ChildRectFromParentAndRectTransform) {
    // In the last row the anchors' x falls back to the parent's left edge, -640, and the height to
    // 0; the rect then starts at -640 - 0.5 * 100 = -690.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const Rect screen(-640, -360, 1280, 720);  // a canvas around its centre pivot
    // clang-format off
    const LayoutCase cases[] = {
        {"centred point anchors", screen, {.5f, .5f}, {.5f, .5f}, {.5f, .5f}, {0, 0}, {100, 50},
         {-50, -25, 100, 50}, {0, 0}},
        {"centred and moved", screen, {.5f, .5f}, {.5f, .5f}, {.5f, .5f}, {30, -20}, {100, 50},
         {-20, -45, 100, 50}, {30, -20}},
        {"stretched over the parent", screen, {0, 0}, {1, 1}, {.5f, .5f}, {0, 0}, {0, 0}, screen, {0, 0}},
        {"stretched with 10 in from every edge", screen, {0, 0}, {1, 1}, {.5f, .5f}, {0, 0}, {-20, -20},
         {-630, -350, 1260, 700}, {0, 0}},
        {"top bar hanging from the top edge", screen, {0, 1}, {1, 1}, {.5f, 1}, {0, 0}, {0, 100},
         {-640, 260, 1280, 100}, {0, 360}},
        {"corner icon with its pivot in its corner", screen, {1, 1}, {1, 1}, {1, 1}, {-20, -20}, {64, 64},
         {556, 276, 64, 64}, {620, 340}},
        {"middle half of the parent", screen, {.25f, .25f}, {.75f, .75f}, {0, 0}, {0, 0}, {0, 0},
         {-320, -180, 640, 360}, {-320, -180}},
        {"parent not at the origin", Rect(100, 200, 50, 40), {0, 0}, {0, 0}, {0, 0}, {5, 5}, {10, 10},
         {105, 205, 10, 10}, {105, 205}},
        {"width taken away by the size delta", screen, {0, 0}, {1, 0}, {.5f, 0},
         {0, 10}, {-1280, 30}, {0, -350, 0, 30}, {0, -350}},
        {"not-a-number counts as 0", screen, {nan, .5f}, {nan, .5f}, {.5f, .5f}, {nan, 0}, {100, nan},
         {-690, 0, 100, 0}, {-640, 0}},
    };
    // clang-format on
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RectLayoutResult r =
            ComputeRect(c.parent, c.anchorMin, c.anchorMax, c.pivot, c.anchoredPosition, c.sizeDelta);
        EXPECT_FLOAT_EQ(r.rect.x, c.expected.x);
        EXPECT_FLOAT_EQ(r.rect.y, c.expected.y);
        EXPECT_FLOAT_EQ(r.rect.width, c.expected.width);
        EXPECT_FLOAT_EQ(r.rect.height, c.expected.height);
        EXPECT_FLOAT_EQ(r.pivotPosition.x, c.expectedPivot.x);
        EXPECT_FLOAT_EQ(r.pivotPosition.y, c.expectedPivot.y);
        // The local rect is the same rect around the pivot.
        EXPECT_FLOAT_EQ(r.local.x + r.pivotPosition.x, r.rect.x);
        EXPECT_FLOAT_EQ(r.local.y + r.pivotPosition.y, r.rect.y);
        // Anchored position 0 puts the pivot on the anchor reference.
        Vec2 ref = AnchorReference(c.parent, c.anchorMin, c.anchorMax, c.pivot);
        // Only x is guarded, because no row has a NaN in the anchored position's y; a new row with
        // one there needs the same guard. The anchors go to AnchorReference raw, so it must read a
        // NaN as 0 itself.
        Vec2 ap(std::isfinite(c.anchoredPosition.x) ? c.anchoredPosition.x : 0.f, c.anchoredPosition.y);
        EXPECT_FLOAT_EQ(ref.x + ap.x, r.pivotPosition.x);
        EXPECT_FLOAT_EQ(ref.y + ap.y, r.pivotPosition.y);
    }
}

TEST(RectLayout, OffsetsMoveOneCornerAndKeepTheOther) {
    RectTransform rt;
    rt.SetAnchorMin(Vec2(0.f));
    rt.SetAnchorMax(Vec2(1.f));
    // Off centre and different on each axis, so that mixing up the axes or the pivot's two sides
    // changes the numbers.
    rt.SetPivot(Vec2(0.25f, 0.75f));
    rt.SetSizeDelta(Vec2(0.f));
    // The size delta becomes (-10, -20), and the anchored position has to move to (7.5, 5) to hold
    // the upper right corner still.
    rt.SetOffsetMin(Vec2(10.f, 20.f));
    EXPECT_EQ(rt.offsetMax(), Vec2(0.f));
    EXPECT_EQ(rt.offsetMin(), Vec2(10.f, 20.f));
    rt.SetOffsetMax(Vec2(-30.f, -40.f));
    EXPECT_EQ(rt.offsetMin(), Vec2(10.f, 20.f));
    EXPECT_EQ(rt.offsetMax(), Vec2(-30.f, -40.f));
    // The size delta is now (-40, -60) and the anchored position (0, -25). In x the pivot is at
    // 0.25 * 200 = 50 and the width is 160, so the rect starts at 50 - 0.25 * 160 = 10.
    RectLayoutResult r = ComputeRect(Rect(0, 0, 200, 100), rt.anchorMin(), rt.anchorMax(), rt.pivot(),
                                     rt.anchoredPosition(), rt.sizeDelta());
    EXPECT_EQ(r.rect, Rect(10, 20, 160, 40));
}

TEST(CanvasScalerTest, ScaleFactorFromReferenceResolutionAndMatch) {
    struct Case {
        const char* name;
        Vec2 reference, screen;
        float match;
        float expected;
    };
    const Case cases[] = {
        {"same as the reference", {1280, 720}, {1280, 720}, 0.5f, 1.f},
        {"twice as wide, matching width", {1280, 720}, {2560, 720}, 0.f, 2.f},
        {"twice as wide, matching height", {1280, 720}, {2560, 720}, 1.f, 1.f},
        {"twice as wide, halfway", {1280, 720}, {2560, 720}, 0.5f, std::sqrt(2.f)},
        {"portrait phone against a portrait reference, by height", {768, 1280}, {1080, 1920}, 1.f, 1.5f},
        {"match outside 0..1 is clamped", {1280, 720}, {2560, 1440}, 7.f, 2.f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CanvasScaler s;
        s.uiScaleMode = ScaleMode::ScaleWithScreenSize;
        s.referenceResolution = c.reference;
        s.matchWidthOrHeight = c.match;
        EXPECT_NEAR(s.ComputeScaleFactor(c.screen), c.expected, 1e-5f);
    }
}

// Expand takes the smaller of the two ratios. For 768 x 1024 they are 1.067 and 0.8; dividing by
// 0.8 gives 960 x 1280, while 1.067 would leave the canvas only 960 high.
TEST(CanvasScalerTest, ExpandKeepsTheCanvasAtLeastTheReferenceBothWays) {
    struct Case {
        const char* name;
        Vec2 screen;
        Vec2 canvas;  // the screen over the factor
    };
    const Case cases[] = {
        {"the reference's shape", {540, 960}, {720, 1280}},
        {"a taller phone grows the canvas's height", {540, 1170}, {720, 1560}},
        {"a wider screen grows the canvas's width", {768, 1024}, {960, 1280}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CanvasScaler s;
        s.uiScaleMode = ScaleMode::ScaleWithScreenSize;
        s.screenMatchMode = ScreenMatchMode::Expand;
        s.referenceResolution = Vec2(720, 1280);
        s.matchWidthOrHeight = 0.5f;  // not used by this mode
        const float f = s.ComputeScaleFactor(c.screen);
        EXPECT_NEAR(c.screen.x / f, c.canvas.x, 0.5f);
        EXPECT_NEAR(c.screen.y / f, c.canvas.y, 0.5f);
    }
}

TEST(CanvasScalerTest, NonsenseSettingsScaleBy1WithALogLine) {
    LogCapture logs;
    CanvasScaler s;
    s.uiScaleMode = ScaleMode::ScaleWithScreenSize;
    s.referenceResolution = Vec2(0.f, 720.f);
    EXPECT_EQ(s.ComputeScaleFactor(Vec2(1280, 720)), 1.f);
    // The reference width is still 0 here, but this mode scales by scaleFactor alone, so the total
    // below stays at one warning for each bad setting.
    s.uiScaleMode = ScaleMode::ConstantPixelSize;
    s.scaleFactor = -2.f;
    EXPECT_EQ(s.ComputeScaleFactor(Vec2(1280, 720)), 1.f);
    EXPECT_EQ(logs.Count(LogLevel::Warning), 2u);
}

}  // namespace
