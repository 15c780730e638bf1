#pragma once
// The button on every tappable node: fades while pressed, ticks the haptics, plays the click sound and
// fires its click events only when the finger is released on it. An ad button (tagged with a placement)
// reports its display once, 0.6 s of unscaled time after it is tagged or enabled.
#include "data/state/ads_tag.h"
#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/ui/event_handlers.h"

namespace engine {
class CanvasGroup;
}

class CustomButton : public engine::Component,
                     public engine::IPointerDownHandler,
                     public engine::IPointerUpHandler,
                     public engine::IBeginDragHandler,
                     public engine::IDragHandler,
                     public engine::IEndDragHandler {
public:
    eAdsTag adTrack = eAdsTag::none;
    engine::Event<> onClick;
    engine::Event<CustomButton*> onClickWithSender;
    // Cleared by panels whose own handler plays another sound.
    bool NeedClickUpSound = true;

    // Marks the button as the ad button of the placement and restarts its display report.
    void SetAdsTag(eAdsTag adsTag);
    bool pressed() const { return pressed_; }
    engine::CanvasGroup* canvasGroup() const;

    void OnPointerDown(engine::PointerEventData& data) override;
    void OnPointerUp(engine::PointerEventData& data) override;
    void OnBeginDrag(engine::PointerEventData&) override {}
    void OnDrag(engine::PointerEventData& data) override;
    void OnEndDrag(engine::PointerEventData&) override {}

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

private:
    void Press();
    // Only the fade back: sliding off the button fires nothing.
    void ReleaseFade();
    void FadeTo(float alpha);

    float impressionDelay_ = 1.f;
    bool impressionSent_ = false;
    engine::CanvasGroup* group_ = nullptr;
    bool pressed_ = false;
};
