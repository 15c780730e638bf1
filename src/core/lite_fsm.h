#pragma once
// The small state machine of the world code (racers, rival steering, walkers). States are added under a
// name; a transition is requested by name and carried out at the owner's next Update, which the owner
// calls with the scaled time that passed (a racer once a fixed step, with its length; a walker once a
// frame). An update that changes state runs the old state's exit
// and the new state's enter, and no update callback.
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "core/lite_fsm_state.h"

class LiteFSM {
public:
    // A new state with these callbacks (each may be empty). A name already added keeps its state: the
    // call is logged and answers the state registered first.
    LiteFSMState* Add(const std::string& name, LiteFSMState::Callback onEnter,
                      LiteFSMState::Callback onUpdate, LiteFSMState::Callback onExit);
    // Takes the state, naming it and making this machine its performer. None, logged, for a name
    // already added (the first state stays).
    template <class State>
    State* Add(const std::string& name, std::unique_ptr<State> state) {
        State* raw = state.get();
        return Register(name, std::move(state)) ? raw : nullptr;
    }

    // Requests a transition (nextState). The active state's own name cancels a pending request; any
    // other name replaces it, so the last request before an update wins. A name never added is logged
    // and changes nothing.
    void SetNextState(const std::string& name);
    // Carries out the pending transition, or updates the active state.
    void Update(float deltaTime);

    // None before the first transition.
    LiteFSMState* activeState() const { return mActive; }
    const std::optional<std::string>& pendingState() const { return mPending; }
    LiteFSMState* Get(const std::string& name) const;

private:
    bool Register(const std::string& name, std::unique_ptr<LiteFSMState> state);

    std::map<std::string, std::unique_ptr<LiteFSMState>> mStates;
    LiteFSMState* mActive = nullptr;
    std::optional<std::string> mPending;
};
