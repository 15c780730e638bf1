/*
 * Keeps a list of shared tweens and steps it from a phase handler registered for the subsystem's
 * lifetime. Entries leave the list only in the sweep that ends Update, so inactive tweens can
 * linger there and lookups filter on isActive. Bulk operations gather their tweens first and act
 * on them afterwards.
 */
#include "engine/tween/tweens.h"

#include <algorithm>

namespace engine {

Tweens::Tweens(Engine& engine) : engine_(engine) {
    token_ = engine.AddPhaseHandler(
        Phase::Animate,
        [this] {
            const Time& t = engine_.time();
            Update(t.deltaTime(), t.unscaledDeltaTime());
        },
        PhaseOrder::kTweens);
}

Tweens::~Tweens() {
    // The handler captures this, so it must not outlive the subsystem.
    engine_.RemovePhaseHandler(token_);
}

Tweens& Tweens::Of(Engine& engine) {
    if (auto* t = engine.GetSubsystem<Tweens>()) return *t;
    return engine.AddSubsystem<Tweens>(engine);
}

TweenHandle Tweens::Add(std::shared_ptr<Tween> tween) {
    if (!tween) return {};
    // Made first, because the move below empties the pointer.
    TweenHandle handle(tween);
    tweens_.push_back(std::move(tween));
    return handle;
}

void Tweens::Update(float deltaTime, float unscaledDeltaTime) {
    // Fixed up front: with 3 tweens listed and 1 added by a callback, only indices 0 to 2 run.
    const size_t count = tweens_.size();
    for (size_t i = 0; i < count; ++i) {
        // A copy: a callback may add tweens and grow the list under us.
        std::shared_ptr<Tween> t = tweens_[i];
        if (t->isActive()) t->Update(t->unscaled ? unscaledDeltaTime : deltaTime);
    }
    // Erasing only after the loop keeps the indices valid while callbacks run.
    std::erase_if(tweens_, [](const std::shared_ptr<Tween>& t) { return !t->isActive(); });
}

bool Tweens::Matches(const Tween& t, const TweenId& key) {
    // An empty key matches nothing, not even a tween whose own id is equally empty.
    if (key.empty()) return false;
    if (t.id == key) return true;
    const void* object = key.object();
    // Without the null check, a key holding no object would match tweens with a null target or
    // link.
    return object && (t.target == object || t.linkedNode() == object);
}

template <class Fn>
int Tweens::ForMatching(const TweenId& key, Fn fn) {
    // Completion callbacks may start or kill tweens: walk a snapshot.
    std::vector<std::shared_ptr<Tween>> matched;
    for (const auto& t : tweens_)
        if (t->isActive() && Matches(*t, key)) matched.push_back(t);
    for (auto& t : matched)
        fn(*t);
    return static_cast<int>(matched.size());
}

int Tweens::Kill(const TweenId& key, bool complete) {
    return ForMatching(key, [complete](Tween& t) {
        if (complete)
            t.Complete();
        else
            t.Kill();
    });
}

int Tweens::KillAll(bool complete) {
    std::vector<std::shared_ptr<Tween>> all;
    for (const auto& t : tweens_)
        if (t->isActive()) all.push_back(t);
    for (auto& t : all) {
        if (complete)
            t->Complete();
        else
            t->Kill();
    }
    return static_cast<int>(all.size());
}

int Tweens::Pause(const TweenId& key) {
    return ForMatching(key, [](Tween& t) { t.paused = true; });
}

int Tweens::Play(const TweenId& key) {
    return ForMatching(key, [](Tween& t) { t.paused = false; });
}

// Stricter than the bulk operations: an active tween whose link is dead is not counted here.
bool Tweens::IsTweening(const TweenId& key) const {
    return std::any_of(tweens_.begin(), tweens_.end(),
                       [&](const auto& t) { return t->isActive() && t->linkAlive() && Matches(*t, key); });
}

size_t Tweens::activeCount() const {
    return static_cast<size_t>(
        std::count_if(tweens_.begin(), tweens_.end(), [](const auto& t) { return t->isActive(); }));
}

}  // namespace engine
