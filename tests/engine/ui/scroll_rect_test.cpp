// A scroll view of ten rows in a viewport three rows high: drags scroll it, flings coast on and stop,
// over-drags spring back, taps reach the rows, and rows outside the viewport catch nothing.
#include <gtest/gtest.h>

#include "engine/ui/scroll_rect.h"
#include "support/ui_fixture.h"

using namespace engine;

namespace {

// The viewport spans x 440..840, y 210..510 on the screen; row i's top edge is 100 i below the content's top.
constexpr Vec2 kRow0(640, 460), kRow2(640, 260);

class Scrolling : public uitest::UiTest {
protected:
    Node* canvas = nullptr;
    ScrollRect* view = nullptr;
    RectTransform* content = nullptr;
    void SetUp() override {
        UiTest::SetUp();
        canvas = Load("UI/Prefabs/TestList");
        view = canvas->FindDeep("ScrollView")->GetComponent<ScrollRect>();
        content = canvas->FindDeep("Content")->GetComponent<RectTransform>();
        log->clear();
    }
    float y() const { return content->anchoredPosition().y; }
};

TEST_F(Scrolling, ADragMovesTheContentWithTheFinger) {
    ASSERT_NE(view->content(), nullptr);
    EXPECT_FLOAT_EQ(y(), 0.f);
    EXPECT_FLOAT_EQ(view->verticalNormalizedPosition(), 1.f);  // at the top
    view->inertia = false;
    Drag(kRow2, kRow2 + Vec2(0, 200), 10);
    EXPECT_NEAR(y(), 200.f, 0.01f);
    EXPECT_NEAR(view->verticalNormalizedPosition(), 1.f - 200.f / 700.f, 1e-4f);
    // Horizontal scrolling is off: a sideways drag moves nothing.
    Drag(kRow2, kRow2 + Vec2(150, 0), 10);
    EXPECT_NEAR(y(), 200.f, 0.01f);
    EXPECT_FLOAT_EQ(content->anchoredPosition().x, 0.f);
    // The drag was the view's, so the row it started on was pressed but never clicked.
    EXPECT_TRUE(Events(":click").empty());
    EXPECT_FALSE(Events(":down").empty());
}

TEST_F(Scrolling, AFlingCoastsOnAndComesToRest) {
    engine.time().SetTimeScale(0.f);  // lists scroll in a frozen game too
    // 150 pixels in three frames, then let go.
    Press(kRow2);
    for (int i = 1; i <= 3; ++i)
        MoveTo(kRow2 + Vec2(0, 50.f * float(i)));
    Release(kRow2 + Vec2(0, 150));
    float released = y();
    EXPECT_GT(view->velocity().y, 500.f);
    Frames(10);
    float coasted = y();
    EXPECT_GT(coasted, released + 100.f);
    Seconds(6.0);
    EXPECT_EQ(view->velocity(), Vec2(0.f));
    float rest = y();
    Frames(10);
    EXPECT_FLOAT_EQ(y(), rest);
    EXPECT_LE(rest, 700.f + 0.5f);  // never left past the end
}

TEST_F(Scrolling, PulledPastTheTopItSpringsBack) {
    view->inertia = false;
    Press(kRow0);
    for (int i = 1; i <= 10; ++i)
        MoveTo(kRow0 - Vec2(0, 20.f * float(i)));
    // 200 pixels of pull give less than 200 of travel.
    EXPECT_LT(y(), 0.f);
    EXPECT_GT(y(), -200.f);
    Release(kRow0 - Vec2(0, 200));
    Seconds(1.0);
    EXPECT_NEAR(y(), 0.f, 0.5f);
    // Clamped views never go past.
    view->movementType = ScrollRect::MovementType::Clamped;
    Drag(kRow0, kRow0 - Vec2(0, 200), 10);
    EXPECT_NEAR(y(), 0.f, 0.001f);
}

TEST_F(Scrolling, TapsReachRowsOnlyInsideTheViewport) {
    Tap(kRow0);
    Tap(kRow2);
    Tap(Vec2(640, 150));  // where row 3 would be, below the viewport
    EXPECT_EQ(Events(":click"), (std::vector<std::string>{"Item0", "Item2"}));
    // Scrolled to the end, row 7 sits at the top of the viewport.
    log->clear();
    view->SetVerticalNormalizedPosition(0.f);
    EXPECT_NEAR(y(), 700.f, 0.01f);
    Frames(1);
    Tap(kRow0);
    EXPECT_EQ(Events(":click"), std::vector<std::string>{"Item7"});
}

TEST_F(Scrolling, NormalizedPositionRoundTrips) {
    for (float v : {0.f, 0.25f, 0.5f, 1.f}) {
        view->SetVerticalNormalizedPosition(v);
        EXPECT_NEAR(view->verticalNormalizedPosition(), v, 1e-5f) << v;
    }
    // Content that fits in the view has nowhere to go.
    content->SetSizeDelta(Vec2(0, 200));
    view->SetVerticalNormalizedPosition(0.f);
    EXPECT_FLOAT_EQ(y(), 0.f);
}

TEST_F(Scrolling, ItemsCanHandTheirDragsToTheView) {
    // A list item that takes its own presses passes drags on, as the game's tappable list items do.
    struct Forwarder : Component, IPointerDownHandler, IBeginDragHandler, IDragHandler, IEndDragHandler {
        ScrollRect* view = nullptr;
        void OnPointerDown(PointerEventData&) override {}
        void OnBeginDrag(PointerEventData& d) override { view->OnBeginDrag(d); }
        void OnDrag(PointerEventData& d) override { view->OnDrag(d); }
        void OnEndDrag(PointerEventData& d) override { view->OnEndDrag(d); }
    };
    canvas->FindDeep("Item2")->AddComponent<Forwarder>()->view = view;
    view->inertia = false;
    Drag(kRow2, kRow2 + Vec2(0, 120), 6);
    EXPECT_NEAR(y(), 120.f, 0.01f);
}

}  // namespace
