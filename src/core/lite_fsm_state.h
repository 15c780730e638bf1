#pragma once
// One state of a LiteFSM: a name, the time spent in it since it was entered, and the enter, update and
// exit callbacks. A subclass may override the OnNotify operations instead of setting callbacks.
#include <functional>
#include <string>

class LiteFSM;

class LiteFSMState {
public:
    using Callback = std::function<void(LiteFSMState&)>;

    virtual ~LiteFSMState() = default;

    // "None" until the state is added to a machine.
    std::string Name = "None";
    // Seconds of the owner's (scaled) time since entry; 0 on entry.
    float TickTime = 0.f;
    // The time passed to the latest update.
    float DeltaTime = 0.f;
    // The machine that holds the state.
    LiteFSM* Performer = nullptr;

    Callback OnEnter;
    Callback OnUpdate;
    Callback OnExit;

    virtual void OnNotifyUpdate() {
        if (OnUpdate) OnUpdate(*this);
    }
    virtual void OnNotifyEnter() {
        if (OnEnter) OnEnter(*this);
    }
    virtual void OnNotifyExit() {
        if (OnExit) OnExit(*this);
    }
};
