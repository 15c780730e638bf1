/*
 * Runs a tween's clock and gives its owner's code access through checked handles. Update waits out
 * the delay, calls Begin once, turns elapsed time into a loop number and a time within it, and
 * passes the eased result to Apply. Complete takes a shortcut to the same last step. Callbacks go
 * through Call, which notices when one of them has ended the tween or its node. TweenHandle holds
 * a weak reference and forwards to the tween while it exists.
 */
#include "engine/tween/tween.h"

#include <cmath>

namespace engine {

namespace {
// Absorbs rounding in summed frame times, so a delay or loop that is due does not slip to the next
// frame.
constexpr double kSlack = 1e-6;
}

// Checks the link even when fn is empty. False means the tween is over and the caller must stop,
// whether the callback killed it or its node went away.
bool Tween::Call(const std::function<void()>& fn) {
    if (fn) {
        auto keep = fn;  // the callback may replace itself
        keep();
    }
    // The callback may have destroyed the node this tween writes to.
    if (!linkAlive()) killed_ = true;
    return !killed_;
}

void Tween::ApplyAt(int loop, double local) {
    // A long frame can skip several loops; NextLoop runs once for each, so Incremental tweens do
    // not lose a step.
    while (loop_ < loop) {
        ++loop_;
        if (loopType == LoopType::Incremental) NextLoop();
    }
    float t = duration_ > 0.f ? static_cast<float>(local / duration_) : 1.f;
    if (t > 1.f) t = 1.f;
    // Time is reversed before easing, so the way back retraces the same curve. A Yoyo tween with 2
    // loops ends at progress 0, on its start value.
    bool backwards = loopType == LoopType::Yoyo && loop % 2 == 1;
    float p = EaseValue(ease, backwards ? 1.f - t : t);
    Apply(p);
}

bool Tween::Update(float dt) {
    if (killed_) return false;
    // Comes before the pause check, so a paused tween whose node is gone still ends. onComplete
    // does not run.
    if (!linkAlive()) {
        killed_ = true;
        return false;
    }
    if (paused) return true;
    if (dt < 0.f) dt = 0.f;
    if (!started_) {
        delayElapsed_ += dt;
        if (delayElapsed_ + kSlack < delay) return true;
        // The part of this frame past the delay already counts.
        elapsed_ = std::max(0.0, delayElapsed_ - delay);
        started_ = true;
        Begin();
        if (!Call(onStart)) return false;
    } else {
        elapsed_ += dt;
    }
    bool done;
    int loop;
    double local;
    if (duration_ <= 0.f) {
        // A tween without duration finishes in this one update, even when its loops are endless.
        done = true;
        loop = loops > 0 ? loops - 1 : 0;
        local = 0;
    } else {
        // For duration 0.5 and elapsed 1.2, two loops are played and 0.2 remains for loop index 2.
        double played = std::floor(elapsed_ / duration_ + kSlack);
        done = loops >= 0 && played >= loops;
        if (done) {
            loop = loops > 0 ? loops - 1 : 0;
            local = duration_;
        } else {
            loop = static_cast<int>(played);
            local = std::max(0.0, elapsed_ - played * duration_);
        }
    }
    ApplyAt(loop, local);
    if (!Call(onUpdate)) return false;
    if (!done) return true;
    // Set before onComplete, so a callback that completes or kills this tween again does not run
    // the completion twice.
    completed_ = true;
    killed_ = true;
    Call(onComplete);
    return false;
}

void Tween::Complete() {
    if (killed_ || completed_) return;
    if (!linkAlive()) {
        killed_ = true;
        return;
    }
    // Skips what is left of the delay. Begin is still needed to read the start value, but onStart
    // and onUpdate are not called on this path.
    if (!started_) {
        started_ = true;
        Begin();
    }
    int last = loops < 0 ? loop_ : (loops > 0 ? loops - 1 : 0);
    ApplyAt(last, duration_);
    completed_ = true;
    killed_ = true;
    Call(onComplete);
}

// ---------------------------------------------------------------------------------------------

#define MC_WITH_TWEEN(body)                           \
    if (auto t = tween_.lock(); t && t->isActive()) { \
        body;                                         \
    }                                                 \
    return *this

// The setters sharing MC_WITH_TWEEN change nothing on a missing or ended tween, yet still return
// the handle so a chain can go on.
TweenHandle& TweenHandle::SetEase(Ease ease) {
    MC_WITH_TWEEN(t->ease = ease);
}
TweenHandle& TweenHandle::SetDelay(float seconds) {
    MC_WITH_TWEEN(t->delay = seconds > 0.f ? seconds : 0.f);
}
TweenHandle& TweenHandle::SetLoops(int loops, LoopType type) {
    MC_WITH_TWEEN(t->loops = loops < 0 ? -1 : (loops == 0 ? 1 : loops); t->loopType = type);
}
TweenHandle& TweenHandle::SetUnscaled(bool unscaled) {
    MC_WITH_TWEEN(t->unscaled = unscaled);
}
TweenHandle& TweenHandle::SetId(TweenId id) {
    MC_WITH_TWEEN(t->id = std::move(id));
}
TweenHandle& TweenHandle::SetTarget(const void* target) {
    MC_WITH_TWEEN(t->target = target);
}
TweenHandle& TweenHandle::SetLink(Node* node) {
    MC_WITH_TWEEN(t->SetLink(node));
}
TweenHandle& TweenHandle::SetRelative(bool relative) {
    MC_WITH_TWEEN(t->relative = relative);
}
TweenHandle& TweenHandle::From() {
    MC_WITH_TWEEN(t->from = true);
}
TweenHandle& TweenHandle::OnStart(std::function<void()> fn) {
    MC_WITH_TWEEN(t->onStart = std::move(fn));
}
TweenHandle& TweenHandle::OnUpdate(std::function<void()> fn) {
    MC_WITH_TWEEN(t->onUpdate = std::move(fn));
}
TweenHandle& TweenHandle::OnComplete(std::function<void()> fn) {
    MC_WITH_TWEEN(t->onComplete = std::move(fn));
}

#undef MC_WITH_TWEEN

void TweenHandle::Kill(bool complete) {
    auto t = tween_.lock();
    if (!t) return;
    if (complete)
        t->Complete();
    else
        t->Kill();
}

void TweenHandle::Pause() {
    if (auto t = tween_.lock()) t->paused = true;
}

void TweenHandle::Play() {
    if (auto t = tween_.lock()) t->paused = false;
}

bool TweenHandle::isActive() const {
    auto t = tween_.lock();
    return t && t->isActive();
}

bool TweenHandle::isPlaying() const {
    auto t = tween_.lock();
    return t && t->isPlaying();
}

bool TweenHandle::isStarted() const {
    auto t = tween_.lock();
    return t && t->isStarted();
}

double TweenHandle::elapsed() const {
    auto t = tween_.lock();
    return t ? t->elapsed() : 0.0;
}

// The lock is released on return, so the pointer is only good while the tween's owner keeps it.
Tween* TweenHandle::get() const {
    auto t = tween_.lock();
    return t && t->isActive() ? t.get() : nullptr;
}

}  // namespace engine
