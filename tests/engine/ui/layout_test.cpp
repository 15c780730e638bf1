// A layout prefab laid out headless: screen sizes, the canvas scaler, the safe area, grids, and the
// local position kept in step with the anchored position.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/tween/tween_shortcuts.h"
#include "engine/ui/canvas.h"
#include "engine/ui/grid_layout_group.h"
#include "engine/ui/text.h"
#include "support/ui_fixture.h"

using namespace engine;

namespace {

// Insets its rect by the screen's safe area, as the game's screen adapter does.
struct SafeAreaInset : Component {
    EventToken token = 0;
    void Apply() {
        Input& in = UiSystem::Of(engine())->input();
        Rect safe = in.safeArea();
        Vec2 screen = in.screenSize();
        auto* rt = GetComponent<RectTransform>();
        rt->SetAnchorMin(safe.min() / screen);
        rt->SetAnchorMax(safe.max() / screen);
    }
    void Awake() override {
        token = UiSystem::Of(engine())->input().screenChanged.Subscribe([this] { Apply(); });
        Apply();
    }
    void OnDestroy() override { UiSystem::Of(engine())->input().screenChanged.Unsubscribe(token); }
};

class Layout : public uitest::UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        res->components().Register<SafeAreaInset>("SafeAreaInset");
    }
};

void ExpectRect(const Rect& got, const Rect& want, const char* what) {
    SCOPED_TRACE(what);
    EXPECT_NEAR(got.x, want.x, 0.01f);
    EXPECT_NEAR(got.y, want.y, 0.01f);
    EXPECT_NEAR(got.width, want.width, 0.01f);
    EXPECT_NEAR(got.height, want.height, 0.01f);
}

TEST_F(Layout, PrefabLaysOutAtTwoScreenSizesAndTwoSafeAreas) {
    struct Case {
        const char* name;
        int w, h;
        Rect safe;  // empty: the whole screen
        float scale;
        Rect topBar, coinIcon, bottomRight, frame;  // in screen pixels
    };
    const Case cases[] = {
        {"reference screen, no insets", 1280, 720, Rect(), 1.f, Rect(0, 620, 1280, 100),
         Rect(28, 638, 64, 64), Rect(1060, 20, 200, 80), Rect(340, 160, 600, 400)},
        {"reference screen, notch on the left", 1280, 720, Rect(80, 0, 1200, 720), 1.f,
         Rect(80, 620, 1200, 100), Rect(108, 638, 64, 64), Rect(1060, 20, 200, 80), Rect(340, 160, 600, 400)},
        // 1080 high against 720 by height: 1.5 pixels a unit, the canvas 1600 units wide.
        {"wide screen, no insets", 2400, 1080, Rect(), 1.5f, Rect(0, 930, 2400, 150), Rect(42, 957, 96, 96),
         Rect(2070, 30, 300, 120), Rect(750, 240, 900, 600)},
        {"wide screen, insets left, right and bottom", 2400, 1080, Rect(120, 45, 2160, 1035), 1.5f,
         Rect(120, 930, 2160, 150), Rect(162, 957, 96, 96), Rect(1950, 75, 300, 120),
         Rect(750, 240, 900, 600)},
    };
    Node* canvas = Load("UI/Prefabs/TestScreen");
    ASSERT_NE(canvas, nullptr);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        input->SetScreenSize(c.w, c.h);
        input->SetSafeArea(c.safe);
        Frames(1);
        EXPECT_FLOAT_EQ(canvas->GetComponent<Canvas>()->scaleFactor(), c.scale);
        ExpectRect(ScreenRect(canvas), Rect(0, 0, float(c.w), float(c.h)), "canvas");
        ExpectRect(ScreenRect(canvas->FindDeep("TopBar")), c.topBar, "TopBar");
        ExpectRect(ScreenRect(canvas->FindDeep("coinIcon")), c.coinIcon, "coinIcon");
        ExpectRect(ScreenRect(canvas->FindDeep("BottomRight")), c.bottomRight, "BottomRight");
        ExpectRect(ScreenRect(canvas->FindDeep("frame")), c.frame, "frame");
    }
}

TEST_F(Layout, GridPlacesActiveChildrenRowByRow) {
    Node* canvas = Load("UI/Prefabs/TestScreen");
    Node* grid = canvas->FindDeep("Grid");
    // In the grid's own space (its pivot in the middle of the 600 x 400 frame): padding 20, cells 100 x 80,
    // spacing 10, three columns; the inactive child takes no cell.
    struct Cell {
        const char* name;
        Rect rect;
    };
    const Cell cells[] = {{"c0", Rect(-280, 100, 100, 80)},
                          {"c1", Rect(-170, 100, 100, 80)},
                          {"c2", Rect(-60, 100, 100, 80)},
                          {"c3", Rect(-280, 10, 100, 80)}};
    for (const auto& c : cells) {
        Node* n = grid->Find(c.name);
        Vec2 p(n->transform().localPosition());
        Rect r = n->GetComponent<RectTransform>()->rect();
        ExpectRect(Rect(p.x + r.x, p.y + r.y, r.width, r.height), c.rect, c.name);
    }
    // Switching a child on gives it its place at the next pass, and moves the later ones along.
    grid->Find("hidden")->SetActive(true);
    Frames(1);
    EXPECT_NEAR(grid->Find("hidden")->transform().localPosition().x, -10.f, 0.01f);
    EXPECT_NEAR(grid->Find("c2")->transform().localPosition().x, -230.f, 0.01f);
    EXPECT_NEAR(grid->Find("c2")->transform().localPosition().y, 50.f, 0.01f);

    // Counts and sizes from a broken layout file lay out as their sane limits instead of overflowing.
    auto* g = grid->GetComponent<GridLayoutGroup>();
    g->constraintCount = std::numeric_limits<int>::max();
    Frames(1);
    EXPECT_NEAR(grid->Find("c3")->transform().localPosition().y,
                grid->Find("c0")->transform().localPosition().y, 0.01f)
        << "as many columns as cells: one row";
    g->constraint = GridLayoutGroup::Constraint::Flexible;
    g->cellSize = Vec2(1e-30f);
    g->spacing = Vec2(0.f);
    Frames(1);
    for (const char* name : {"c0", "c1", "c2", "c3"})
        EXPECT_TRUE(std::isfinite(grid->Find(name)->transform().localPosition().x)) << name;
}

TEST_F(Layout, LocalPositionAndAnchoredPositionFollowEachOther) {
    Node* canvas = Load("UI/Prefabs/TestScreen");
    Node* frame = canvas->FindDeep("frame");
    auto* rt = frame->GetComponent<RectTransform>();

    // Placed by code right after it was made, before any pass: the pass keeps it.
    Node* second = res->Instantiate("UI/Prefabs/TestScreen");
    Node* frame2 = second->FindDeep("frame");
    frame2->transform().SetLocalPosition(Vec3(128, 500, 0));
    Frames(1);
    EXPECT_EQ(frame2->GetComponent<RectTransform>()->anchoredPosition(), Vec2(128, 500));
    EXPECT_EQ(Vec2(frame2->transform().localPosition()), Vec2(128, 500));

    // A tween of the local x slides the anchored position along.
    tween::LocalMoveX(frame, 200.f, 0.5f).SetEase(Ease::Linear);
    Seconds(0.25);
    EXPECT_NEAR(rt->anchoredPosition().x, 100.f, 2.f);
    Seconds(0.5);
    EXPECT_NEAR(rt->anchoredPosition().x, 200.f, 0.01f);
    // And one of the anchored position moves the node.
    tween::AnchoredMoveY(rt, -100.f, 0.5f);
    Seconds(0.6);
    EXPECT_NEAR(frame->transform().localPosition().y, -100.f, 0.01f);
    EXPECT_NEAR(frame->transform().localPosition().x, 200.f, 0.01f);
    // The local z is the node's own.
    frame->transform().SetLocalPosition(Vec3(200, -100, -5));
    Frames(1);
    EXPECT_EQ(frame->transform().localPosition().z, -5.f);
}

TEST_F(Layout, BadScreenSizesAndSafeAreasAreRefusedOrCut) {
    LogCapture logs;
    input->SetScreenSize(0, 720);
    EXPECT_EQ(input->screenWidth(), 1280);
    EXPECT_TRUE(logs.Contains(LogLevel::Error, "screen size 0x720 refused"));
    input->SetSafeArea(Rect(-10, 0, 1400, 720));
    EXPECT_EQ(input->safeArea(), Rect(0, 0, 1280, 720));
    EXPECT_TRUE(logs.Contains(LogLevel::Warning, "reaches past"));
    input->SetSafeArea(Rect(100, 0, 1180, 720));
    input->SetScreenSize(1000, 600);  // smaller than the safe area now
    EXPECT_EQ(input->safeArea(), Rect(100, 0, 900, 600));
    input->SetSafeArea(Rect(0, 0, -5, 10));
    EXPECT_EQ(input->safeArea(), Rect(0, 0, 1000, 600));
}

TEST_F(Layout, PrefabWithBadUiFieldsLoadsWithLogLines) {
    LogCapture logs;
    Node* n = Load("UI/Prefabs/TestBroken");
    ASSERT_NE(n, nullptr);
    EXPECT_TRUE(logs.Contains(LogLevel::Error, "no sprite atlas 'UI/Atlas/nowhere'"));
    EXPECT_TRUE(logs.Contains(LogLevel::Error, "no node 'Viewport/Nothing' for content"));
    EXPECT_TRUE(logs.Contains(LogLevel::Error, "field 'renderMode' has no member 'Sideways'"));
    // The broken list still lays out and scrolls nothing; the label measures with the default font.
    Frames(3);
    ASSERT_NE(n->FindDeep("label"), nullptr);
    EXPECT_GT(n->FindDeep("label")->GetComponent<Text>()->preferredWidth(), 0.f);
    EXPECT_TRUE(logs.Contains(LogLevel::Warning, "no font 'Comic'"));
}

}  // namespace
