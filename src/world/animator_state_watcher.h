#pragma once
// Turns an animator's state changes into events, layer by layer: enter when a state begins (or a fade
// into it starts), enter-completed once it plays alone, update every frame, exit when it is left.
#include <vector>

#include "engine/anim/animator_state_info.h"
#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/object.h"

namespace engine {
class Animator;
}

class AnimatorStateWatcher : public engine::Component {
public:
    using StateEvent = engine::Event<engine::Animator*, const engine::AnimatorStateInfo&, int>;
    StateEvent onStateEnter;
    StateEvent onStateEnterCompleted;
    StateEvent onStateUpdate;
    StateEvent onStateExit;

    // One look at every layer; runs after every frame.
    void Watch();

protected:
    void Start() override;
    void LateUpdate() override { Watch(); }

    virtual void OnStateEnter(engine::Animator* animator, const engine::AnimatorStateInfo& info, int layer);
    virtual void OnStateEnterCompleted(engine::Animator* animator, const engine::AnimatorStateInfo& info,
                                       int layer);
    virtual void OnStateUpdate(engine::Animator* animator, const engine::AnimatorStateInfo& info, int layer);
    virtual void OnStateExit(engine::Animator* animator, const engine::AnimatorStateInfo& info, int layer);

private:
    engine::Weak<engine::Animator> mAnimator;
    std::vector<int> mLastHash;
    std::vector<engine::AnimatorStateInfo> mLastInfo;
    std::vector<bool> mInTransition;
    int mLayerCount = 0;
};
