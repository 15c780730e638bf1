/*
 * Turns requests made on a component into work for the engine and its scheduler. A delayed call is
 * split in two: the scheduler gets the due time and returns an id, and invokes_ keeps the method
 * name and rate under that id. Cancelling drops the invokes_ entry alone, after which TakeInvoke
 * finds nothing for the id and returns false. Coroutines are handed to the engine, and routines_
 * decides which of them this component may stop.
 */
#include "engine/core/component.h"

#include <algorithm>

#include "engine/core/engine.h"
#include "engine/core/log.h"

namespace engine {

Component::~Component() = default;

Transform& Component::transform() const {
    return node_->transform();
}
Engine& Component::engine() const {
    return node_->engine();
}
const std::string& Component::name() const {
    return node_->name();
}

bool Component::isActiveAndEnabled() const {
    return enabled_ && node_ && node_->activeInHierarchy();
}

void Component::SetEnabled(bool enabled) {
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    // Before Awake or under an inactive node just the flag changes, and the engine is not called.
    if (!node_ || !node_->activeInHierarchy() || !awoken_) return;
    if (enabled)
        engine().AwakeAndEnable(this);
    else
        engine().Disable(this, false);
}

void Component::RegisterMethod(const std::string& name, std::function<void()> fn) {
    methods_[name] = std::move(fn);
}

void Component::Schedule(const std::string& method, double delay, double rate, TimeBase base) {
    if (!node_ || isBeingDestroyed()) return;
    if (!HasMethod(method)) {
        LOG_ERROR("scheduler") << "no method '" << method << "' registered on '" << name() << "'";
        return;
    }
    if (delay < 0) delay = 0;
    Engine& e = engine();
    // The due time is on the clock that base names: at time 10, a delay of 2 is due at 12.
    double now = base == TimeBase::Scaled ? e.time().time() : e.time().unscaledTime();
    uint64_t id = e.scheduler().Add(this, now + delay, base);
    invokes_.push_back(Scheduler::Pending{id, method, rate, base});
}

void Component::CancelInvoke() {
    invokes_.clear();
}

void Component::CancelInvoke(const std::string& method) {
    std::erase_if(invokes_, [&](const Scheduler::Pending& p) { return p.method == method; });
}

bool Component::IsInvoking(const std::string& method) const {
    return std::any_of(invokes_.begin(), invokes_.end(), [&](const auto& p) { return p.method == method; });
}

bool Component::TakeInvoke(uint64_t id, std::string& method, bool& repeating) {
    auto it = std::find_if(invokes_.begin(), invokes_.end(), [id](const auto& p) { return p.id == id; });
    if (it == invokes_.end()) return false;
    // Copied out first, since erasing a one-shot entry destroys its string.
    method = it->method;
    repeating = it->rate > 0;
    // A repeating entry stays, so it can still be cancelled between calls.
    if (!repeating) invokes_.erase(it);
    return true;
}

void Component::CallMethod(const std::string& method) {
    auto it = methods_.find(method);
    if (it == methods_.end()) return;
    auto fn = it->second;  // the call may register or remove methods
    fn();
}

CoroutineHandle Component::StartCoroutine(Coroutine coroutine) {
    if (!coroutine.valid()) return {};
    if (!node_ || !node_->activeInHierarchy()) {
        LOG_WARN("coroutine") << "not started: '" << (node_ ? name() : std::string("?")) << "' is inactive";
        return {};
    }
    if (isBeingDestroyed()) return {};
    return engine().StartRoutine(this, std::move(coroutine));
}

void Component::StopCoroutine(const CoroutineHandle& handle) {
    if (!handle.valid()) return;
    // A handle to another component's routine is not found here and is ignored.
    auto it = std::find(routines_.begin(), routines_.end(), handle.state());
    if (it == routines_.end()) return;
    engine().StopRoutine(handle.state());
}

void Component::StopAllCoroutines() {
    // Walks a copy, so the loop stays valid even if stopping a routine changes routines_.
    auto routines = routines_;
    for (auto& r : routines)
        engine().StopRoutine(r);
    routines_.clear();
}

size_t Component::runningCoroutineCount() const {
    // Routines already done may still be listed, so the size of routines_ would count too many.
    return static_cast<size_t>(
        std::count_if(routines_.begin(), routines_.end(), [](const auto& r) { return !r->done; }));
}

}  // namespace engine
