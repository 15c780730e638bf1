#pragma once
// Multicast events. A raise walks a snapshot of the handler list, so handlers may subscribe or
// unsubscribe (themselves or others) while it runs: changes take effect from the next raise.
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace engine {

using EventToken = uint64_t;

template <class Signature>
class HandlerList;

template <class R, class... Args>
class HandlerList<R(Args...)> {
public:
    using Fn = std::function<R(Args...)>;

    // Returns a token for Unsubscribe. An owner lets every handler of that owner be removed at once,
    // the way a subscriber leaves when it is destroyed.
    EventToken Subscribe(Fn fn, const void* owner = nullptr) {
        if (!fn) return 0;
        auto next = std::make_shared<List>(slots_ ? *slots_ : List{});
        EventToken token = ++lastToken_;
        next->push_back(Slot{token, owner, std::move(fn)});
        slots_ = std::move(next);
        return token;
    }

    bool Unsubscribe(EventToken token) {
        return RemoveIf([token](const Slot& s) { return s.token == token; });
    }

    // Removes every handler subscribed with this owner.
    bool UnsubscribeOwner(const void* owner) {
        if (!owner) return false;
        return RemoveIf([owner](const Slot& s) { return s.owner == owner; });
    }

    void Clear() { slots_.reset(); }
    bool empty() const { return !slots_ || slots_->empty(); }
    size_t size() const { return slots_ ? slots_->size() : 0; }

protected:
    struct Slot {
        EventToken token;
        const void* owner;
        Fn fn;
    };
    using List = std::vector<Slot>;

    std::shared_ptr<const List> Snapshot() const { return slots_; }

private:
    template <class Pred>
    bool RemoveIf(Pred pred) {
        if (!slots_) return false;
        auto next = std::make_shared<List>();
        next->reserve(slots_->size());
        for (const auto& s : *slots_)
            if (!pred(s)) next->push_back(s);
        bool removed = next->size() != slots_->size();
        if (removed) slots_ = std::move(next);
        return removed;
    }

    std::shared_ptr<const List> slots_;
    EventToken lastToken_ = 0;
};

template <class... Args>
class Event : public HandlerList<void(Args...)> {
public:
    void Raise(Args... args) const {
        auto snapshot = this->Snapshot();
        if (!snapshot) return;
        for (const auto& slot : *snapshot) slot.fn(args...);
    }
    void operator()(Args... args) const { Raise(args...); }
};

// A function hook with several handlers where the last handler's result counts; with none the
// caller's fallback is returned.
template <class Signature>
class Hook;

template <class R, class... Args>
class Hook<R(Args...)> : public HandlerList<R(Args...)> {
public:
    R Invoke(R fallback, Args... args) const {
        auto snapshot = this->Snapshot();
        if (!snapshot) return fallback;
        R result = std::move(fallback);
        for (const auto& slot : *snapshot) result = slot.fn(args...);
        return result;
    }
};

}  // namespace engine
