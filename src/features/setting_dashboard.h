#pragma once
// The settings block that the settings and pause popups embed: the vibration, music and sound switches
// and the steering-sensitivity slider. Every change takes effect and is stored at once. Everything it
// animates runs on unscaled time, so it works while the race is frozen.
#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/mathx.h"
#include "engine/ui/pointer_event_data.h"

namespace engine {
class Image;
class Node;
}  // namespace engine

class SettingDashboard : public engine::Component {
public:
    static constexpr const char* kLayout = "UI/Prefabs/SettingDashboard";
    // The knob's local x runs over the bar from -kHalfSpan to kHalfSpan; near the middle it snaps to it.
    static constexpr float kHalfSpan = 210.f;
    static constexpr float kSnap = 16.f;

    // One on/off switch: "switchBg" is its background and tap target, "dot" its knob.
    class FunctionSwitch : public engine::Component {
    public:
        static constexpr float kDotX = 40.f;
        static inline const engine::Color kOpenColor{1.f, 0.6117647f, 0.f, 1.f};
        static inline const engine::Color kCloseColor{0.42352942f, 0.47058824f, 0.7058824f, 1.f};

        engine::Event<bool> onClick;

        bool isOpened() const { return mIsOpened; }
        // The look of the state at once: no animation, no event.
        void SetIsOpened(bool opened);
        void OnClickSwitch();

        engine::Image* dot() const { return mDot; }
        engine::Image* switchBackground() const { return mSwitchBackground; }

    protected:
        void Awake() override;

    private:
        bool mIsOpened = false;
        engine::Image* mDot = nullptr;
        engine::Image* mSwitchBackground = nullptr;
    };

    // The block under parent; none (logged) when the layout cannot be made.
    static SettingDashboard* Create(engine::Node* parent);

    void OnClickVibrationSwitch(bool isOpened);
    void OnClickMusicSwitch(bool isOpened);
    void OnClickSoundSwitch(bool isOpened);

    void OnTouchSensitivityBegin(engine::PointerEventData& data);
    void OnDragSensitivity(engine::PointerEventData& data);
    void OnTouchSensitivityEnd(engine::PointerEventData& data);

    FunctionSwitch* vibrationSwitch() const { return mVibration; }
    FunctionSwitch* musicSwitch() const { return mMusic; }
    FunctionSwitch* soundSwitch() const { return mSound; }

    // The knob's place for a stored factor, and the factor a knob place stands for.
    static float KnobXForFactor(float factor);
    static float FactorForKnobX(float x) { return (x / kHalfSpan + 1.f) * 0.5f; }

private:
    void Init();
    FunctionSwitch* AddSwitch(const char* nodeName);

    FunctionSwitch* mVibration = nullptr;
    FunctionSwitch* mMusic = nullptr;
    FunctionSwitch* mSound = nullptr;
    engine::Image* mBar = nullptr;
    engine::Node* mKnob = nullptr;
};
