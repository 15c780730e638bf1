// The scrollbar from a layout, driven by presses and drags, and set from code.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/ui/rect_transform.h"
#include "engine/ui/scrollbar.h"
#include "support/ui_fixture.h"

using namespace engine;

namespace {

// The bar spans x 440..840 around the canvas centre (640, 360); its handle is a quarter of it.
class ScrollbarTest : public uitest::UiTest {
protected:
    Node* canvas = nullptr;
    Scrollbar* bar = nullptr;
    RectTransform* handle = nullptr;
    // Values passed to onValueChanged, in order. The subscription comes after the load, so
    // whatever the layout sets while loading is not in here.
    std::vector<float> changes;
    void SetUp() override {
        UiTest::SetUp();
        canvas = Load("UI/Prefabs/TestScrollbar");
        bar = canvas->FindDeep("Bar")->GetComponent<Scrollbar>();
        handle = canvas->FindDeep("Handle")->GetComponent<RectTransform>();
        bar->onValueChanged.Subscribe([this](float v) { changes.push_back(v); });
    }
    // Screen x of the point a fraction t along the bar: X(0.75) is 740. Values above 1 lie past
    // its right end.
    static float X(float t) { return 440.f + 400.f * t; }
};

TEST_F(ScrollbarTest, TheLayoutGivesTheHandleItsLengthAndPlace) {
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->handleRect(), handle);
    EXPECT_FLOAT_EQ(bar->size(), 0.25f);
    EXPECT_FLOAT_EQ(handle->anchorMin().x, 0.f);
    EXPECT_FLOAT_EQ(handle->anchorMax().x, 0.25f);
    // Across the bar it fills the sliding area.
    EXPECT_FLOAT_EQ(handle->anchorMin().y, 0.f);
    EXPECT_FLOAT_EQ(handle->anchorMax().y, 1.f);
}

TEST_F(ScrollbarTest, APressBesideTheHandleCentresItThere) {
    Tap(Vec2(X(0.75f), 360));
    // The handle's start goes to 0.75 - 0.125 = 0.625, and the value is that start over the free
    // length, 1 - 0.25 = 0.75, which gives 0.8333.
    EXPECT_NEAR(bar->value(), (0.75f - 0.125f) / 0.75f, 1e-4f);
    EXPECT_NEAR((handle->anchorMin().x + handle->anchorMax().x) / 2, 0.75f, 1e-4f);
    ASSERT_EQ(changes.size(), 1u);
    // Near an end the handle stops at it.
    Tap(Vec2(X(0.02f), 360));
    // Centred on 0.02 the handle would start at -0.105, so it is held at 0.
    EXPECT_FLOAT_EQ(bar->value(), 0.f);
    EXPECT_FLOAT_EQ(handle->anchorMin().x, 0.f);
}

TEST_F(ScrollbarTest, ADraggedHandleKeepsThePointItWasTakenByUnderThePointer) {
    Tap(Vec2(X(0.75f), 360));  // handle now over 0.625..0.875
    Press(Vec2(X(0.7f), 360));
    EXPECT_NEAR(bar->value(), 0.8333f, 1e-3f) << "taking the handle does not move it";
    MoveTo(Vec2(X(0.25f), 360));
    // It was taken at (0.7 - 0.625) / 0.25 = 0.3 of its length, so with that point at 0.25 it
    // starts at 0.175.
    EXPECT_NEAR(handle->anchorMin().x + 0.3f * 0.25f, 0.25f, 1e-4f);
    MoveTo(Vec2(X(1.5f), 360));
    Release(Vec2(X(1.5f), 360));
    EXPECT_FLOAT_EQ(bar->value(), 1.f);
    EXPECT_FLOAT_EQ(handle->anchorMax().x, 1.f);
    EXPECT_EQ(changes.back(), 1.f);
}

TEST_F(ScrollbarTest, PressesDoNothingWhenTheHandleFillsTheTrackOrTheBarIsOff) {
    // A full-length handle leaves a free length of 0, which a position cannot be divided by, so
    // the value has to stay as it was.
    bar->SetSize(1.f);
    Tap(Vec2(X(0.9f), 360));
    EXPECT_FLOAT_EQ(bar->value(), 0.f);
    // Restores a handle that could move, so only interactable holds back the next tap.
    bar->SetSize(0.25f);
    bar->interactable = false;
    Tap(Vec2(X(0.9f), 360));
    EXPECT_FLOAT_EQ(bar->value(), 0.f);
    EXPECT_TRUE(changes.empty());
}

TEST_F(ScrollbarTest, ValuesFromCodeAreKeptInsideZeroToOneAndRaiseOnlyChanges) {
    struct Case {
        float in, kept;
        size_t events;
    };
    // The event counts run on from row to row. The NaN is kept as 0, which the bar already holds
    // after -3, so it raises nothing.
    const Case cases[] = {{0.5f, 0.5f, 1}, {0.5f, 0.5f, 1}, {7.f, 1.f, 2}, {-3.f, 0.f, 3}, {NAN, 0.f, 3}};
    for (const Case& c : cases) {
        bar->SetValue(c.in);
        EXPECT_FLOAT_EQ(bar->value(), c.kept) << c.in;
        EXPECT_EQ(changes.size(), c.events) << c.in;
    }
    bar->SetValueWithoutNotify(0.4f);
    EXPECT_FLOAT_EQ(bar->value(), 0.4f);
    EXPECT_EQ(changes.size(), 3u);
}

TEST_F(ScrollbarTest, EachDirectionPutsValueZeroAtItsOwnStart) {
    struct Case {
        Scrollbar::Direction direction;
        int axis;
        float min;
    };
    // value 0.25 with a handle of 0.2: a quarter of the free 0.8 from the start
    const Case cases[] = {{Scrollbar::Direction::LeftToRight, 0, 0.2f},
                          {Scrollbar::Direction::RightToLeft, 0, 0.6f},
                          {Scrollbar::Direction::BottomToTop, 1, 0.2f},
                          {Scrollbar::Direction::TopToBottom, 1, 0.6f}};
    // After the first row neither size nor value changes, yet the setters must still place the
    // handle anew for the new direction.
    for (const Case& c : cases) {
        bar->direction = c.direction;
        bar->SetSize(0.2f);
        bar->SetValue(0.25f);
        EXPECT_NEAR(handle->anchorMin()[c.axis], c.min, 1e-5f) << static_cast<int>(c.direction);
        EXPECT_NEAR(handle->anchorMax()[c.axis], c.min + 0.2f, 1e-5f);
        // The other axis has to be reset too: the second row leaves x starting at 0.6, and the
        // third needs it back at 0.
        EXPECT_FLOAT_EQ(handle->anchorMin()[1 - c.axis], 0.f);
    }
    // Reversed, a press near the right end reads as near the start.
    bar->direction = Scrollbar::Direction::RightToLeft;
    // Lays the handle along x again, over 0.5625..0.8125, so the press at 0.9 falls beside it.
    // Centred there it would start at 0.775; it stops at 0.75, the start of a reversed bar.
    bar->SetSize(0.25f);
    Tap(Vec2(X(0.9f), 360));
    EXPECT_NEAR(bar->value(), 0.f, 1e-5f);
}

}  // namespace
