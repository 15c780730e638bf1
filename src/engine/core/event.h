#pragma once
// Multicast events. A raise walks a snapshot of the handler list, so handlers may subscribe or
// unsubscribe (themselves or others) while it runs: a handler added during a raise waits for the
// next one; a handler removed during a raise is not called by it any more (its owner may be gone).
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
        next->push_back(Slot{token, owner, std::move(fn), std::make_shared<bool>(false)});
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

    void Clear() {
        if (slots_)
            for (const auto& s : *slots_)
                *s.removed = true;
        slots_.reset();
    }
    bool empty() const { return !slots_ || slots_->empty(); }
    size_t size() const { return slots_ ? slots_->size() : 0; }

protected:
    struct Slot {
        EventToken token;
        const void* owner;
        Fn fn;
        std::shared_ptr<bool> removed;  // shared with snapshots taken by running raises
    };
    using List = std::vector<Slot>;

    std::shared_ptr<const List> Snapshot() const { return slots_; }

private:
    template <class Pred>
    bool RemoveIf(Pred pred) {
        if (!slots_) return false;
        auto next = std::make_shared<List>();
        next->reserve(slots_->size());
        for (const auto& s : *slots_) {
            if (pred(s))
                *s.removed = true;
            else
                next->push_back(s);
        }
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
        for (const auto& slot : *snapshot)
            if (!*slot.removed) slot.fn(args...);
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
        for (const auto& slot : *snapshot)
            if (!*slot.removed) result = slot.fn(args...);
        return result;
    }
};

}  // namespace engine
