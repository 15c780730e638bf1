#pragma once
// State that lives for the whole process (singletons, static events, the static fields of scenes and
// kits) adds its reset here on first use, and ResetProcess puts all of it back at once: what a test
// calls between two runs of the game in one process. Resets run newest first, as destructors do, so
// state made on top of other state goes back before what it stands on. Each runs once and is then
// forgotten until the state's next first use adds it again.
#include <functional>
#include <type_traits>
#include <utility>

#include "engine/core/event.h"

namespace engine {

void AtProcessReset(std::function<void()> reset);
void ResetProcess();

// Adds a reset at most once until it has run; call Arm on every path that is a first use.
class ProcessResetOnce {
public:
    template <class F>
    void Arm(F&& reset) {
        if (armed_) return;
        armed_ = true;
        // Disarmed only after the reset, so that a reset touching its own state does not add itself again.
        AtProcessReset([this, r = std::function<void()>(std::forward<F>(reset))] {
            r();
            armed_ = false;
        });
    }

private:
    bool armed_ = false;
};

// A static value that goes back to its first value at the reset; a write is its first use.
template <class T>
class ProcessStatic {
    // A class value that tests as a bool (a std::function); pointers and numbers test as themselves.
    static constexpr bool kTestable = std::is_class_v<T> && std::is_constructible_v<bool, const T&>;

public:
    constexpr ProcessStatic() = default;
    constexpr ProcessStatic(T first) : first_(first), value_(first) {}
    ProcessStatic(const ProcessStatic&) = delete;

    ProcessStatic& operator=(T value) {
        once_.Arm([this] { value_ = first_; });
        value_ = std::move(value);
        return *this;
    }
    operator const T&() const { return value_; }
    const T& get() const { return value_; }
    template <class U = T, class = std::enable_if_t<std::is_pointer_v<U>>>
    U operator->() const {
        return value_;
    }
    // A hook held in one (a std::function) is called and tested as the hook itself.
    template <class... A>
    decltype(auto) operator()(A&&... args) const {
        return value_(std::forward<A>(args)...);
    }
    explicit operator bool() const requires kTestable { return static_cast<bool>(value_); }
    bool operator!() const requires kTestable { return !static_cast<bool>(value_); }

private:
    T first_{};
    T value_{};
    ProcessResetOnce once_;
};

// A static event whose handlers are dropped at the reset; a subscription is its first use.
template <class... Args>
class ProcessEvent : public Event<Args...> {
public:
    EventToken Subscribe(typename Event<Args...>::Fn fn, const void* owner = nullptr) {
        once_.Arm([this] { this->Clear(); });
        return Event<Args...>::Subscribe(std::move(fn), owner);
    }

private:
    ProcessResetOnce once_;
};

}  // namespace engine
