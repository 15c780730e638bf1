/*
 * Keeps the request for a state apart from the change itself: SetNextState only records a name
 * already found in the map, and Update later swaps the active pointer and runs the callbacks. The
 * map owns the states and nothing here takes one out, so the raw pointers handed out stay good
 * while the map lives.
 */
#include "core/lite_fsm.h"

#include "engine/core/log.h"

LiteFSMState* LiteFSM::Add(const std::string& name, LiteFSMState::Callback onEnter,
                           LiteFSMState::Callback onUpdate, LiteFSMState::Callback onExit) {
    auto state = std::make_unique<LiteFSMState>();
    state->OnEnter = std::move(onEnter);
    state->OnUpdate = std::move(onUpdate);
    state->OnExit = std::move(onExit);
    LiteFSMState* raw = state.get();
    // A false answer here can only mean a duplicate name, since state was just made, so at() finds
    // the first one.
    return Register(name, std::move(state)) ? raw : mStates.at(name).get();
}

bool LiteFSM::Register(const std::string& name, std::unique_ptr<LiteFSMState> state) {
    if (!state) {
        LOG_ERROR("fsm") << "state '" << name << "' added without a state object; ignored";
        return false;
    }
    if (mStates.count(name)) {
        LOG_ERROR("fsm") << "state '" << name << "' is added twice; the first one stays";
        return false;
    }
    state->Name = name;
    state->Performer = this;
    mStates.emplace(name, std::move(state));
    return true;
}

LiteFSMState* LiteFSM::Get(const std::string& name) const {
    auto it = mStates.find(name);
    return it == mStates.end() ? nullptr : it->second.get();
}

void LiteFSM::SetNextState(const std::string& name) {
    if (!mStates.count(name)) {
        LOG_ERROR("fsm") << "no state '" << name << "' to go to; the request is ignored";
        return;
    }
    // Not a re-entry: in A, requests for B and then A leave A running, its TickTime untouched.
    if (mActive && mActive->Name == name) {
        mPending.reset();
        return;
    }
    mPending = name;
}

void LiteFSM::Update(float deltaTime) {
    if (!mPending) {
        if (!mActive) return;
        mActive->TickTime += deltaTime;
        mActive->DeltaTime = deltaTime;
        mActive->OnNotifyUpdate();
        return;
    }
    LiteFSMState* next = mStates.at(*mPending).get();
    // The time of the entering update is not counted: two updates of 0.1 after the request leave
    // TickTime at 0.1.
    next->TickTime = 0.f;
    // Taken before the callbacks run, so a request they make waits for the next update instead of
    // being cleared with this one.
    mPending.reset();
    if (mActive) mActive->OnNotifyExit();
    mActive = next;
    mActive->OnNotifyEnter();
}
