#pragma once
// The New-Year event popup: the attempts left of the most, the time to the next attempt, the prize and
// the draws so far; an attempt left enters New-Year mode spending it, none left offers a rewarded
// advert that refills them all and enters spending one. The attempts live in GameManager.
#include <functional>

#include "ui/panel_factory.h"
#include "ui/rewarded_popup_panel.h"

namespace engine {
class Node;
}
class ShopDataMotorcycle;

class NewyearPanel : public RewardedPopupPanel {
public:
    using Callback = std::function<void()>;
    static constexpr const char* kLayout = "UI/Prefabs/NewyearPanel";

    static NewyearPanel* Create(engine::Node* parent, Callback closeCallback) {
        return factory(parent, std::move(closeCallback));
    }

private:
    static NewyearPanel* Build(engine::Node* parent, Callback closeCallback);

public:
    static inline PanelFactory<NewyearPanel*(engine::Node*, Callback)> factory{&Build};

    ShopDataMotorcycle* mMotorcycleData = nullptr;

    // Once a second, the first at once: the countdown, and which of the two buttons shows.
    void OnTick();
    // Both do nothing during a scene switch, after the panel has entered the race, and while the
    // advert runs: a second tap while the loading cover fades in would spend a second attempt.
    void OnClickChallenge();
    void OnClickGetfree();

    // "mm:ss" of a countdown in seconds; the minutes may pass 59.
    static std::string Clock(int64_t seconds);

protected:
    void Awake() override;
    // The home page's own native card stays: this popup never shows one.
    void OnDestroy() override { PopupPanel::OnDestroy(); }

private:
    void SwitchButtons(bool on);
    void EnterRace();
};
