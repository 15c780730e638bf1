#pragma once
// The offer to race once with a vehicle or weapon the player does not own: lent free, lent for a
// rewarded video, or offered to keep after the race. The owner sets shopData and state right after
// Create; the panel answers once through onCallback(isClose): true when closed, false when the lend or
// get button was taken. In the two lend states it is gone before it answers; in get it stays.
#include <functional>

#include "ui/panel_factory.h"
#include "ui/popup_panel.h"

namespace engine {
class Node;
}
class ShopData;

class TrialPanel : public PopupPanel {
public:
    enum class State { trial = 0, trialAds = 1, get = 2 };

    ShopData* shopData = nullptr;
    State state = State::trial;
    std::function<void(bool isClose)> onCallback;

protected:
    // The stand-in's answer waits for the owner to have set the fields: it closes on the first frame.
    void Start() override;
};

class MotorTrialPanel : public TrialPanel {
public:
    static TrialPanel* Create(engine::Node* parent) { return factory(parent); }

private:
    static TrialPanel* Build(engine::Node* parent);

public:
    static inline PanelFactory<TrialPanel*(engine::Node*)> factory{&Build};
};

class WeaponTrialPanel : public TrialPanel {
public:
    static TrialPanel* Create(engine::Node* parent) { return factory(parent); }

private:
    static TrialPanel* Build(engine::Node* parent);

public:
    static inline PanelFactory<TrialPanel*(engine::Node*)> factory{&Build};
};
