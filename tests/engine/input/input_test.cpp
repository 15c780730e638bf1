// The input service: events injected between frames show in the next frame only, the mouse stands in
// for the single touch, and the multi-touch switch holds back extra fingers.
#include <gtest/gtest.h>

#include "engine/input/input.h"
#include "support/engine_fixture.h"

using namespace engine;

namespace {

// Drives one Input subsystem through the same cycle in every test: inject raw events, run Frames
// so the engine takes them in, then read the polled state. Nothing is read between an injection
// and its frame, because the state belongs to the frame and not to the moment of injection. Facts
// that last one frame, such as key down, key up and typed text, are read again after a further
// Frames(1), which has to clear them.
class InputTest : public testsupport::EngineTest {
protected:
    // The base fixture is built before this member, so engine already exists when the subsystem is
    // added to it.
    Input& input = engine.AddSubsystem<Input>(engine);
};

TEST_F(InputTest, KeysAreDownAndUpForOneFrame) {
    input.InjectKey(Key::Escape, true);
    Frames(1);
    EXPECT_TRUE(input.GetKeyDown(Key::Escape));
    EXPECT_TRUE(input.GetKey(Key::Escape));
    EXPECT_FALSE(input.backKeyUp());
    Frames(1);
    EXPECT_FALSE(input.GetKeyDown(Key::Escape));
    EXPECT_TRUE(input.GetKey(Key::Escape));
    input.InjectKey(Key::Escape, false);
    Frames(1);
    EXPECT_TRUE(input.backKeyUp());
    EXPECT_FALSE(input.GetKey(Key::Escape));
    // No release is injected here; the frame alone has to clear the key-up.
    Frames(1);
    EXPECT_FALSE(input.backKeyUp());
    // Pressed and released between two frames: both show in the one frame.
    input.InjectKey(Key::Escape, true);
    input.InjectKey(Key::Escape, false);
    Frames(1);
    EXPECT_TRUE(input.GetKeyDown(Key::Escape));
    EXPECT_TRUE(input.backKeyUp());
}

TEST_F(InputTest, TheMouseIsTheSingleTouch) {
    input.InjectMouseButton(PointerButton::Left, true, Vec2(10, 20));
    Frames(1);
    ASSERT_EQ(input.touchCount(), 1);
    EXPECT_EQ(input.GetTouch(0).phase, TouchPhase::Began);
    EXPECT_EQ(input.GetTouch(0).position, Vec2(10, 20));
    EXPECT_TRUE(input.GetMouseButtonDown(PointerButton::Left));
    input.InjectMouseMove(Vec2(15, 20));
    Frames(1);
    EXPECT_EQ(input.GetTouch(0).phase, TouchPhase::Moved);
    // The delta runs from the last frame's position: (15, 20) - (10, 20) = (5, 0).
    EXPECT_EQ(input.GetTouch(0).deltaPosition, Vec2(5, 0));
    Frames(1);
    EXPECT_EQ(input.GetTouch(0).phase, TouchPhase::Stationary);
    input.InjectMouseButton(PointerButton::Left, false, Vec2(15, 20));
    // An ended touch is still listed for this one frame, so index 0 is valid; the next frame drops
    // it.
    Frames(1);
    EXPECT_EQ(input.GetTouch(0).phase, TouchPhase::Ended);
    EXPECT_TRUE(input.GetMouseButtonUp(PointerButton::Left));
    Frames(1);
    EXPECT_EQ(input.touchCount(), 0);
    // The right button is no touch.
    input.InjectMouseButton(PointerButton::Right, true, Vec2(0, 0));
    Frames(1);
    EXPECT_EQ(input.touchCount(), 0);
    EXPECT_TRUE(input.GetMouseButton(PointerButton::Right));
}

TEST_F(InputTest, MultiTouchSwitchHoldsBackFurtherFingers) {
    struct Case {
        bool multiTouch;
        int touches;
        size_t samples;
    };
    // Switched off, only finger 3's press and move become samples, 2 in all; switched on, both
    // fingers give a press and a move, 4 in all.
    for (const Case c : {Case{false, 1, 2}, Case{true, 2, 4}}) {
        SCOPED_TRACE(c.multiTouch);
        input.SetMultiTouchEnabled(c.multiTouch);
        input.InjectTouch(3, TouchPhase::Began, Vec2(1, 1));
        input.InjectTouch(4, TouchPhase::Began, Vec2(2, 2));
        input.InjectTouch(4, TouchPhase::Moved, Vec2(3, 3));
        input.InjectTouch(3, TouchPhase::Moved, Vec2(0, 1));
        Frames(1);
        EXPECT_EQ(input.touchCount(), c.touches);
        EXPECT_EQ(input.GetTouch(0).fingerId, 3);
        EXPECT_EQ(input.pointerSamples().size(), c.samples);
        input.InjectTouch(4, TouchPhase::Ended, Vec2(3, 3));
        input.InjectTouch(3, TouchPhase::Ended, Vec2(0, 1));
        // The first frame shows the fingers as ended and the second drops them, so the next case
        // starts with no touch.
        Frames(2);
        EXPECT_EQ(input.touchCount(), 0);
    }
    // A finger that was held back stays held back after the first one lifts.
    input.SetMultiTouchEnabled(false);
    input.InjectTouch(1, TouchPhase::Began, Vec2(1, 1));
    input.InjectTouch(2, TouchPhase::Began, Vec2(2, 2));
    input.InjectTouch(1, TouchPhase::Ended, Vec2(1, 1));
    input.InjectTouch(2, TouchPhase::Moved, Vec2(5, 5));
    Frames(1);
    EXPECT_EQ(input.pointerSamples().size(), 2u);  // finger 1 down and up
}

TEST_F(InputTest, TypedTextIsThereForOneFrame) {
    // Both pieces go in before one frame, so the second must be appended and not replace the
    // first.
    input.InjectText("ab");
    input.InjectText("\xE4\xBD\xA0");
    Frames(1);
    EXPECT_EQ(input.inputString(), "ab\xE4\xBD\xA0");
    Frames(1);
    EXPECT_EQ(input.inputString(), "");
}

}  // namespace
