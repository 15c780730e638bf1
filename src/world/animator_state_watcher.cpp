/*
 * Compares each animator layer with what was seen at the previous look and reports the difference
 * through four overridable methods, which raise the events. The per-layer vectors share one index
 * and are sized once at the start, so the start has to run before the first look. A fade from A to
 * B reports enter B, updates of B, then exit A, enter-completed B and update B; a change without a
 * fade reports exit A, enter B, enter-completed B.
 */
#include "world/animator_state_watcher.h"

#include "engine/anim/animator.h"
#include "engine/core/node.h"

void AnimatorStateWatcher::Start() {
    mAnimator = engine::Weak<engine::Animator>(GetComponent<engine::Animator>());
    engine::Animator* animator = mAnimator.get();
    mLayerCount = animator ? animator->layerCount() : 0;
    // -1 stands for no state seen yet; it keeps the first look from reporting an exit.
    mLastHash.assign(size_t(mLayerCount), -1);
    mLastInfo.assign(size_t(mLayerCount), engine::AnimatorStateInfo());
    mInTransition.assign(size_t(mLayerCount), false);
}

void AnimatorStateWatcher::Watch() {
    engine::Animator* animator = mAnimator.get();
    if (!animator) return;
    for (int layer = 0; layer < mLayerCount; ++layer) {
        const size_t i = size_t(layer);
        if (animator->IsInTransition(layer)) {
            const engine::AnimatorStateInfo info = animator->GetNextAnimatorStateInfo(layer);
            if (!mInTransition[i]) {
                // The state being left is saved on the first look of the fade, because its exit is
                // reported only when the fade is over and the animator has moved on.
                mLastInfo[i] = animator->GetCurrentAnimatorStateInfo(layer);
                mInTransition[i] = true;
            }
            if (info.fullPathHash == mLastHash[i]) {
                OnStateUpdate(animator, info, layer);
            } else {
                mLastHash[i] = info.fullPathHash;
                OnStateEnter(animator, info, layer);
            }
            continue;
        }
        const engine::AnimatorStateInfo info = animator->GetCurrentAnimatorStateInfo(layer);
        if (mInTransition[i]) {
            mInTransition[i] = false;
            OnStateExit(animator, mLastInfo[i], layer);
            OnStateEnterCompleted(animator, info, layer);
            OnStateUpdate(animator, info, layer);
            mLastInfo[i] = info;
            continue;
        }
        if (info.fullPathHash == mLastHash[i]) {
            OnStateUpdate(animator, info, layer);
            continue;
        }
        // The exit needs the old info, so it comes before the two lines that overwrite it.
        if (mLastHash[i] != -1) OnStateExit(animator, mLastInfo[i], layer);
        mLastHash[i] = info.fullPathHash;
        mLastInfo[i] = info;
        OnStateEnter(animator, info, layer);
        OnStateEnterCompleted(animator, info, layer);
    }
}

// The event is raised only in this base method, so an override that doesn't call it silences the
// listeners; the same holds for the other three.
void AnimatorStateWatcher::OnStateEnter(engine::Animator* animator, const engine::AnimatorStateInfo& info,
                                        int layer) {
    if (!onStateEnter.empty()) onStateEnter(animator, info, layer);
}

void AnimatorStateWatcher::OnStateEnterCompleted(engine::Animator* animator,
                                                 const engine::AnimatorStateInfo& info, int layer) {
    if (!onStateEnterCompleted.empty()) onStateEnterCompleted(animator, info, layer);
}

void AnimatorStateWatcher::OnStateUpdate(engine::Animator* animator, const engine::AnimatorStateInfo& info,
                                         int layer) {
    if (!onStateUpdate.empty()) onStateUpdate(animator, info, layer);
}

void AnimatorStateWatcher::OnStateExit(engine::Animator* animator, const engine::AnimatorStateInfo& info,
                                       int layer) {
    if (!onStateExit.empty()) onStateExit(animator, info, layer);
}
