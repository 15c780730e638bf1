/*
 * Keeps the list of live animators and steps them from one handler in the Animate phase. Add and
 * Remove may be called by code running inside Step, so the list keeps its slots in place during a
 * pass and is compacted only afterwards.
 */
#include "engine/anim/animators.h"

#include <algorithm>

#include "engine/anim/animator.h"

namespace engine {

Animators::Animators(Engine& engine) : engine_(engine) {
    token_ = engine_.AddPhaseHandler(
        Phase::Animate, [this] { Step(engine_.time().deltaTime()); }, PhaseOrder::kAnimators);
}

Animators::~Animators() {
    engine_.RemovePhaseHandler(token_);
}

Animators& Animators::Of(Engine& engine) {
    if (auto* a = engine.GetSubsystem<Animators>()) return *a;
    return engine.AddSubsystem<Animators>(engine);
}

void Animators::Add(Animator* animator) {
    if (std::find(animators_.begin(), animators_.end(), animator) == animators_.end())
        animators_.push_back(animator);
}

void Animators::Remove(Animator* animator) {
    auto it = std::find(animators_.begin(), animators_.end(), animator);
    // Erasing mid-pass would shift later animators down a slot and make Step skip one, so the slot
    // is only emptied.
    if (it == animators_.end()) return;
    // An IK listener may switch an animator off in the middle of the pass.
    if (stepping_)
        *it = nullptr;
    else
        animators_.erase(it);
}

size_t Animators::count() const {
    return static_cast<size_t>(
        std::count_if(animators_.begin(), animators_.end(), [](Animator* a) { return a; }));
}

void Animators::Step(float deltaTime) {
    stepping_ = true;
    // Animators enabled meanwhile start on the next frame.
    const size_t n = animators_.size();
    // Goes by index because Add may reallocate the vector during the pass.
    for (size_t i = 0; i < n; ++i)
        if (Animator* a = animators_[i]) a->Step(deltaTime);
    stepping_ = false;
    std::erase(animators_, nullptr);
}

}  // namespace engine
