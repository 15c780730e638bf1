#pragma once
// Keyboard, mouse, touches, typed text and the screen. The window (or a headless test) injects events
// between frames; they take effect at the start of the next frame's input phase, in the order they came,
// so the per-frame queries (GetKeyUp, GetMouseButtonDown, pointerSamples) are the same for both.
//
// Positions are screen pixels with the origin at the lower left, y up, like the safe area. The mouse is
// the single touch of the desktop: while its left button is held it is touch 0.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/event.h"
#include "engine/core/mathx.h"
#include "engine/ui/rect_layout.h"

namespace engine {

enum class Key { Escape, Backspace, Delete, Return, Tab, Left, Right, Home, End, Count };

enum class PointerButton { Left = 0, Right = 1, Middle = 2 };

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
    int fingerId = 0;
    Vec2 position{0.f};
    Vec2 deltaPosition{0.f};
    TouchPhase phase = TouchPhase::Began;
};

// One pointer step of a frame, for the UI's event dispatch. Mouse buttons have the ids -1 (left),
// -2 (right) and -3 (middle); touches have their finger id.
struct PointerSample {
    enum class Action { Down, Move, Up };
    int pointerId = -1;
    Action action = Action::Move;
    Vec2 position{0.f};
    PointerButton button = PointerButton::Left;
    bool isTouch = false;
};

class Input : public Subsystem {
public:
    static constexpr int kMouseLeft = -1;

    explicit Input(Engine& engine);
    ~Input() override;

    static Input* Of(Engine& engine) { return engine.GetSubsystem<Input>(); }

    // --- Injection (window or tests) ---
    void InjectKey(Key key, bool down);
    void InjectMouseMove(Vec2 position);
    void InjectMouseButton(PointerButton button, bool down, Vec2 position);
    // Real touches, for devices that have them; with multi-touch off only the first finger counts.
    void InjectTouch(int fingerId, TouchPhase phase, Vec2 position);
    // UTF-8 text typed since the last frame.
    void InjectText(std::string_view utf8);
    // A tap within one frame at a point: down and up.
    void InjectTap(Vec2 position);

    // --- Keys ---
    bool GetKey(Key key) const;
    bool GetKeyDown(Key key) const;
    bool GetKeyUp(Key key) const;
    // The back key of the device is Escape on the desktop.
    bool backKeyUp() const { return GetKeyUp(Key::Escape); }

    // --- Mouse and touches ---
    Vec2 mousePosition() const { return mousePosition_; }
    bool GetMouseButton(PointerButton b) const;
    bool GetMouseButtonDown(PointerButton b) const;
    bool GetMouseButtonUp(PointerButton b) const;
    int touchCount() const { return static_cast<int>(touches_.size()); }
    // Touch i of this frame; a default touch for an index out of range.
    Touch GetTouch(int index) const;
    bool multiTouchEnabled() const { return multiTouch_; }
    void SetMultiTouchEnabled(bool enabled) { multiTouch_ = enabled; }
    // The pointer steps of this frame in the order they happened.
    const std::vector<PointerSample>& pointerSamples() const { return samples_; }

    // --- Text ---
    // What was typed this frame.
    const std::string& inputString() const { return typed_; }
    // Asked for by a focused input field; the window turns the system's text input on with it.
    bool textInputActive() const { return textInput_; }
    void SetTextInputActive(bool active) { textInput_ = active; }

    // --- Screen ---
    int screenWidth() const { return screenWidth_; }
    int screenHeight() const { return screenHeight_; }
    Vec2 screenSize() const { return Vec2(float(screenWidth_), float(screenHeight_)); }
    // Sizes below 1 pixel are refused with a log line.
    void SetScreenSize(int width, int height);
    // In pixels from the lower left; the whole screen unless set.
    Rect safeArea() const;
    // Clamped to the screen (with a log line when it had to be); an empty rect goes back to the whole screen.
    void SetSafeArea(const Rect& area);
    Event<> screenChanged;

    // Applies the queued events; the engine's input phase calls it before the UI dispatches.
    void BeginFrame();

private:
    struct Queued {
        enum class Kind { Key, MouseMove, MouseButton, Touch, Text };
        Kind kind = Kind::Key;
        Key key = Key::Escape;
        bool down = false;
        PointerButton button = PointerButton::Left;
        int finger = 0;
        TouchPhase phase = TouchPhase::Began;
        Vec2 position{0.f};
        std::string text;
    };
    void Apply(const Queued& q);
    void ApplyTouch(int finger, TouchPhase phase, Vec2 position, bool fromMouse);

    Engine& engine_;
    EventToken phaseToken_ = 0;
    std::vector<Queued> queue_;

    static constexpr int kKeys = static_cast<int>(Key::Count);
    bool keyHeld_[kKeys] = {};
    bool keyDown_[kKeys] = {};
    bool keyUp_[kKeys] = {};

    Vec2 mousePosition_{0.f};
    bool mouseHeld_[3] = {};
    bool mouseDown_[3] = {};
    bool mouseUp_[3] = {};

    std::vector<Touch> touches_;
    bool realTouches_ = false;
    bool multiTouch_ = true;
    std::vector<PointerSample> samples_;

    std::string typed_;
    bool textInput_ = false;

    int screenWidth_ = 1280;
    int screenHeight_ = 720;
    bool safeAreaSet_ = false;
    Rect safeArea_;
};

}  // namespace engine
