#pragma once
// An event whose handlers cannot take each other down: a handler that throws is logged under the
// event's name and the rest still run. The bridge raises its events from native callbacks and from
// the remote request, where one subscriber's fault must not cost the others their news.
#include <exception>
#include <string>
#include <utility>

#include "engine/core/event.h"
#include "engine/core/log.h"

template <class... Args>
class GuardedEvent : public engine::Event<Args...> {
public:
    explicit GuardedEvent(std::string name) : name_(std::move(name)) {}

    // Hides the plain raise, so every raise of a bridge event is guarded.
    void Raise(Args... args) const {
        auto snapshot = this->Snapshot();
        if (!snapshot) return;
        for (const auto& slot : *snapshot) {
            if (*slot.removed) continue;
            try {
                slot.fn(args...);
            } catch (const std::exception& e) {
                LOG_ERROR("app") << "a handler of " << name_ << " failed: " << e.what();
            } catch (...) {
                LOG_ERROR("app") << "a handler of " << name_ << " failed";
            }
        }
    }
    void operator()(Args... args) const { Raise(args...); }

    const std::string& name() const { return name_; }

private:
    std::string name_;
};
