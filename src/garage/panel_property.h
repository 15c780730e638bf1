#pragma once
// A panel's field that redraws the panel when assigned: owners write `panel->shopData = item` and the
// panel fills itself at once, whatever order the owner sets its fields in.
#include <type_traits>

template <class Owner, class T>
class PanelProperty {
public:
    using Setter = void (Owner::*)();

    PanelProperty(Owner* owner, Setter changed, T initial)
        : owner_(owner), changed_(changed), value_(initial) {}
    PanelProperty(const PanelProperty&) = delete;
    PanelProperty& operator=(const PanelProperty&) = delete;

    // Stored first, so the owner's redraw reads the new value.
    PanelProperty& operator=(T value) {
        value_ = value;
        (owner_->*changed_)();
        return *this;
    }
    operator T() const { return value_; }
    T get() const { return value_; }
    T operator->() const requires std::is_pointer_v<T> { return value_; }

private:
    Owner* owner_;
    Setter changed_;
    T value_;
};
